#include "extract/UniqueAddresses.h"

namespace fotomanta {

void UniqueAddresses::Add(std::u16string address, const UniqueAddresses* excluded) {
    if (excluded != nullptr && excluded->m_seen.contains(address))
        return;
    if (m_seen.insert(address).second)
        m_addresses.push_back(std::move(address));
}

std::vector<std::u16string> UniqueAddresses::Take() {
    std::vector<std::u16string> addresses = std::move(m_addresses);
    m_addresses.clear();
    m_seen.clear();
    return addresses;
}

}  // namespace fotomanta

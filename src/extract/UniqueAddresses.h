#pragma once

#include <string>
#include <unordered_set>
#include <vector>

namespace fotomanta {

// Addresses gathered into one list, each once, in the order they came.
class UniqueAddresses {
public:
    // Adds `address` unless the list (or `excluded`) already holds it.
    void Add(std::u16string address, const UniqueAddresses* excluded = nullptr);
    // True when nothing has been added.
    bool Empty() const noexcept { return m_addresses.empty(); }
    // The addresses in order; the list is left empty.
    std::vector<std::u16string> Take();

private:
    std::vector<std::u16string> m_addresses;
    std::unordered_set<std::u16string> m_seen;
};

}  // namespace fotomanta

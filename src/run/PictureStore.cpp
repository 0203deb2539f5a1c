#include "run/PictureStore.h"

#include <filesystem>
#include <system_error>

#include "common/Utf.h"

namespace fotomanta {

PictureStore::PictureStore(std::size_t memoryBudget) : m_memoryBudget(memoryBudget) {}

void PictureStore::SetSpillFolder(std::u16string folder) {
    m_spillFolder = std::move(folder);
}

bool PictureStore::OpenSpill() {
    if (m_spill.IsOpen())
        return true;
    if (!m_spillFolder.empty() && m_spill.Open(m_spillFolder))
        return true;
    std::error_code error;
    const std::filesystem::path system = std::filesystem::temp_directory_path(error);
    return !error && m_spill.Open(Utf8ToUtf16(system.string()));
}

void PictureStore::Put(const std::u16string& address, std::span<const std::uint8_t> bytes) {
    if (m_pictures.contains(address))
        return;
    Kept kept;
    kept.size = bytes.size();
    if (m_memoryBytes + bytes.size() <= m_memoryBudget) {
        kept.bytes = std::make_shared<const std::vector<std::uint8_t>>(bytes.begin(), bytes.end());
        m_memoryBytes += bytes.size();
    } else {
        if (!OpenSpill())
            return;
        kept.offset = m_spill.Append(bytes);
        if (kept.offset < 0)
            return;
        ++m_spilledCount;
    }
    m_pictures.emplace(address, std::move(kept));
}

bool PictureStore::Has(const std::u16string& address) const {
    return m_pictures.contains(address);
}

bool PictureStore::CopyInto(const std::u16string& address, ByteBuffer& into) const {
    const auto found = m_pictures.find(address);
    if (found == m_pictures.end())
        return false;
    const Kept& kept = found->second;
    if (kept.offset < 0) {
        into.Write(*kept.bytes);
        return true;
    }
    const std::span<std::uint8_t> room = into.PrepareWrite(static_cast<std::int32_t>(kept.size));
    if (!m_spill.Read(kept.offset, room))
        return false;
    into.CommitWrite(static_cast<std::int32_t>(kept.size));
    return true;
}

std::shared_ptr<const std::vector<std::uint8_t>> PictureStore::Held(const std::u16string& address) const {
    const auto found = m_pictures.find(address);
    if (found == m_pictures.end())
        return nullptr;
    return found->second.bytes;
}

std::optional<SpilledPicture> PictureStore::Spilled(const std::u16string& address) const {
    const auto found = m_pictures.find(address);
    if (found == m_pictures.end() || found->second.offset < 0)
        return std::nullopt;
    return m_spill.Picture(found->second.offset, found->second.size);
}

void PictureStore::Clear() {
    m_pictures.clear();
    m_memoryBytes = 0;
    m_spilledCount = 0;
    m_spill.Close();
}

void PictureStore::ForgetSpilled() {
    std::erase_if(m_pictures, [](const auto& entry) { return entry.second.offset >= 0; });
    m_spilledCount = 0;
    m_spill.Close();
}

void PictureStore::Forget(const std::u16string& address) {
    const auto found = m_pictures.find(address);
    if (found == m_pictures.end())
        return;
    const Kept kept = std::move(found->second);
    m_pictures.erase(found);
    if (kept.offset < 0) {
        m_memoryBytes -= kept.size;
        return;
    }
    // The file closes with its last picture, which frees all of it where no hole could be punched.
    if (--m_spilledCount == 0)
        m_spill.Close();
    else
        m_spill.Release(kept.offset, kept.size);
}

}  // namespace fotomanta

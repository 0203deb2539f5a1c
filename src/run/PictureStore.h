#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "common/ByteBuffer.h"
#include "run/SpillFile.h"
#include "run/SpilledPicture.h"

namespace fotomanta {

// The pictures fetched for an item's previews, kept so that its download writes them without
// fetching them again. The first `memoryBudget` bytes are held in memory; the pictures beyond go
// to a temporary file in the spill folder, which leaves nothing behind once it closes. Each
// picture is known by its address. Used by one thread; the bytes it holds never change, so that
// it may share them, in memory or in place in the file, with a reader on another thread.
class PictureStore {
public:
    explicit PictureStore(std::size_t memoryBudget);

    // The folder of the temporary file, should one be needed; the system's when it cannot take one.
    void SetSpillFolder(std::u16string folder);
    // Keeps the picture at `address`; one already kept stays as it is. A picture that neither
    // memory nor a temporary file can take is not kept.
    void Put(const std::u16string& address, std::span<const std::uint8_t> bytes);
    // True when the picture at `address` is kept.
    bool Has(const std::u16string& address) const;
    // Writes the kept picture at `address` into `into` from its position; false when it is not
    // kept (or its temporary file can no longer be read).
    bool CopyInto(const std::u16string& address, ByteBuffer& into) const;
    // The kept picture at `address` when it is held in memory, shared without a copy; null when it
    // is not kept or lies in the temporary file.
    std::shared_ptr<const std::vector<std::uint8_t>> Held(const std::u16string& address) const;
    // The kept picture at `address` when it lies in the temporary file, to be read in place without
    // a copy; it keeps the file open while it lasts. None when it is not kept or held in memory.
    std::optional<SpilledPicture> Spilled(const std::u16string& address) const;
    // Forgets every picture and closes the temporary file (once the last spilled picture handed
    // out is gone).
    void Clear();
    // Forgets the pictures of the temporary file and closes it likewise; those in memory stay.
    void ForgetSpilled();
    // Forgets the picture at `address` and gives its room back: its bytes in memory once no reader
    // holds them, its range of the temporary file at once where the file system punches holes,
    // else when the last picture of the file is forgotten.
    void Forget(const std::u16string& address);

    // The bytes held in memory.
    std::size_t MemoryBytes() const { return m_memoryBytes; }
    // The bytes in the temporary file.
    std::int64_t SpilledBytes() const { return m_spill.Size(); }
    // The bytes the temporary file takes on its disk (for the tests).
    std::int64_t SpillAllocatedBytes() const { return m_spill.AllocatedBytes(); }

private:
    struct Kept {
        // The bytes, when held in memory.
        std::shared_ptr<const std::vector<std::uint8_t>> bytes;
        // Else where they lie in the temporary file.
        std::int64_t offset = -1;
        std::size_t size = 0;
    };

    bool OpenSpill();

    std::size_t m_memoryBudget;
    std::size_t m_memoryBytes = 0;
    std::u16string m_spillFolder;
    SpillFile m_spill;
    std::map<std::u16string, Kept> m_pictures;
    // How many of the pictures lie in the temporary file.
    std::size_t m_spilledCount = 0;
};

}  // namespace fotomanta

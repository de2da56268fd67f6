// FrameBuffer's pages ahead of its writer: made before the RowPatches reach them, but no further
// than asked, and in the storage it goes on in after a handover.
#include "recording/format/FrameBuffer.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <chrono>
#include <thread>
#include <vector>

using namespace vornakel::recording;

namespace {

const std::size_t kPage = std::size_t(::sysconf(_SC_PAGESIZE));

// How many pages of [begin, begin + length) are in memory.
std::size_t residentPages(const std::uint8_t* begin, std::size_t length)
{
    std::vector<unsigned char> flags((length + kPage - 1) / kPage);
    if (::mincore(const_cast<std::uint8_t*>(begin), length, flags.data()) != 0)
        return 0;
    std::size_t count = 0;
    for (unsigned char f : flags)
        count += f & 1;
    return count;
}

// Waits (a few seconds at most) until all pages of the range are in memory.
bool becomeResident(const std::uint8_t* begin, std::size_t length)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (residentPages(begin, length) < length / kPage) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

bool systemMakesPagesOnRequest()
{
#ifdef MADV_POPULATE_WRITE
    PageBuffer probe(kPage);
    return ::madvise(probe.data(), kPage, MADV_POPULATE_WRITE) == 0;
#else
    return false;
#endif
}

} // namespace

TEST(FrameBufferPrefault, PagesAheadOfTheWriterAreMadeThenTheOnesAfterAHandover)
{
    if (!systemMakesPagesOnRequest())
        GTEST_SKIP() << "this system cannot make pages on request";
    constexpr std::size_t kCapacity = 64 << 20, kAhead = 4 << 20;
    FrameBuffer buffer(kCapacity);
    const std::uint8_t* storage = buffer.completedFrames().data();
    buffer.prefaultAhead(kAhead);
    ASSERT_TRUE(becomeResident(storage + kPage, kAhead - kPage));

    // RowPatches move the write position on: the pages ahead of it follow.
    const std::vector<std::uint8_t> row(30000, 0x5A);
    while (buffer.writePosition() < 10 << 20)
        buffer.appendRowPatch(55, row.data(), std::uint16_t(row.size()));
    buffer.completeFrame({{1, 2}, 3, 1});
    const std::size_t from = (buffer.writePosition() + kPage - 1) / kPage * kPage;
    EXPECT_TRUE(becomeResident(storage + from, kAhead / 2));
    // Nothing near the end was made: the buffer does not cost its whole size.
    EXPECT_EQ(residentPages(storage + kCapacity - (16 << 20), 16 << 20), 0u);

    // The frames go, the writer goes on in another storage, and the pages ahead come there.
    const std::size_t completed = buffer.frameStart();
    const FrameBuffer::Handover old = buffer.handOverCompletedFrames(PageBuffer(kCapacity));
    ASSERT_EQ(old.size, completed);
    EXPECT_EQ(old.frames()[kFrameHeaderSize + kRowPatchHeaderSize], 0x5A);
    EXPECT_TRUE(becomeResident(buffer.completedFrames().data() + kPage, kAhead - kPage));
}

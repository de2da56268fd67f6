/*
 * Tests parseWav on files from makeWavFile and on hand-built damaged RIFF files. GuardedBytes
 * copies each input so that it ends right before a PROT_NONE page, which makes any read beyond its
 * last byte crash the test instead of passing unseen. chunk and formatChunk build each chunk's
 * header separately, so a declared size can differ from the bytes actually present. riff joins the
 * chunks behind a RIFF size that always matches.
 */
#include "platform/core/WavFile.h"

#include "platform/core/BmpImage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

using namespace vornakel;

namespace {

// Bytes that end right at an unreadable page: a read past them crashes instead of going unseen.
class GuardedBytes {
public:
    // Precondition: the bytes must fit in one page, or data_ would start before the mapping.
    explicit GuardedBytes(const std::vector<std::uint8_t>& bytes)
        : page_(std::size_t(::sysconf(_SC_PAGESIZE)))
    {
        // This maps two pages: the first holds the bytes at its very end, and the second is made
        // unreadable.
        void* memory = ::mmap(nullptr, 2 * page_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (memory == MAP_FAILED)
            throw std::runtime_error("cannot map a page");
        memory_ = static_cast<std::uint8_t*>(memory);
        ::mprotect(memory_ + page_, page_, PROT_NONE);
        // Example: 100 bytes on a 4096-byte page start at offset 3996 and end at the boundary.
        data_ = memory_ + page_ - bytes.size();
        std::memcpy(data_, bytes.data(), bytes.size());
        size_ = bytes.size();
    }
    ~GuardedBytes() { ::munmap(memory_, 2 * page_); }
    std::span<const std::uint8_t> bytes() const { return {data_, size_}; }

private:
    std::size_t page_;
    std::uint8_t* memory_ = nullptr;
    std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
};

std::vector<std::uint8_t> fromHex(const std::string& hex)
{
    std::vector<std::uint8_t> bytes;
    // A space at i turns i into i-1, and the loop's i += 2 then lands on i+1, so each space is
    // skipped as one character. Each pair of hex digits becomes one byte.
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        if (hex[i] == ' ')
            --i; // skip one space
        else
            bytes.push_back(std::uint8_t(std::stoi(hex.substr(i, 2), nullptr, 16)));
    }
    return bytes;
}

std::vector<std::uint8_t> chunk(const char* id, std::uint32_t declaredSize, std::size_t actualSize)
{
    // The declared size is written regardless of actualSize, and the body is filled with 0x11, so
    // cases can claim more or fewer bytes than follow.
    std::vector<std::uint8_t> bytes(8 + actualSize, 0x11);
    std::memcpy(bytes.data(), id, 4);
    writeLe32(bytes.data() + 4, declaredSize);
    return bytes;
}

std::vector<std::uint8_t> formatChunk(std::uint16_t channels, std::uint32_t rate, std::uint16_t bits)
{
    // Offsets 8 to 23 hold the 16-byte PCM body: format tag 1, channels, rate, byte rate, block
    // align and bits. Example: 2 channels at 8000 Hz with 16 bits give a byte rate of 32000 and a
    // block align of 4.
    std::vector<std::uint8_t> bytes = chunk("fmt ", 16, 16);
    writeLe16(bytes.data() + 8, 1);
    writeLe16(bytes.data() + 10, channels);
    writeLe32(bytes.data() + 12, rate);
    writeLe32(bytes.data() + 16, rate * channels * bits / 8);
    writeLe16(bytes.data() + 20, std::uint16_t(channels * bits / 8));
    writeLe16(bytes.data() + 22, bits);
    return bytes;
}

// "RIFF", its size, "WAVE", then the chunks.
std::vector<std::uint8_t> riff(std::initializer_list<std::vector<std::uint8_t>> chunks)
{
    std::vector<std::uint8_t> bytes = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'};
    for (const auto& c : chunks)
        bytes.insert(bytes.end(), c.begin(), c.end());
    // The RIFF size counts everything after its own 8 bytes.
    writeLe32(bytes.data() + 4, std::uint32_t(bytes.size() - 8));
    return bytes;
}

} // namespace

TEST(WavFile, WhatTheRecorderWritesReadsBack)
{
    std::vector<std::uint8_t> samples(4000);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = std::uint8_t(i * 7);
    // Each row gives channels, rate and bits; all rows share the same 4000 sample bytes.
    for (const auto& [channels, rate, bits] : {std::tuple{1, 8000, 8}, std::tuple{2, 44100, 16}, std::tuple{2, 48000, 8}}) {
        const std::vector<std::uint8_t> file = makeWavFile(channels, rate, bits, samples);
        const GuardedBytes guarded(file);
        const auto sound = parseWav(guarded.bytes());
        ASSERT_TRUE(sound) << rate;
        EXPECT_EQ(sound->channels, channels);
        EXPECT_EQ(sound->sampleRate, std::uint32_t(rate));
        EXPECT_EQ(sound->bitsPerSample, bits);
        EXPECT_TRUE(std::equal(sound->samples.begin(), sound->samples.end(), samples.begin(), samples.end()));
        // The expected duration is bytes × 1000 / byte rate in integer arithmetic. Mono 8-bit at
        // 8000 Hz gives 500 ms; 16-bit stereo at 44100 Hz gives 4000000 / 176400 = 22.
        EXPECT_EQ(sound->durationMs(), std::int64_t(4000) * 1000 / (rate * channels * bits / 8));
    }
}

TEST(WavFile, DamagedFilesAreRefusedWithoutReadingPastThem)
{
    const auto mono8 = formatChunk(1, 8000, 8);
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        std::size_t samples; // 0: refused
    };
    // The kept cases show the parser's rules. A junk chunk declaring 3 bytes but taking 4 must be
    // stepped over by its pad byte to reach the 10 data bytes. A data size past the end yields the
    // 50 bytes present. Ten bytes of 4-byte stereo frames keep the 8 bytes of two whole frames.
    // Every other case lacks a usable header, format chunk or data, or has a rate or channel count
    // that is refused.
    const Case cases[] = {
        {"odd-sized last chunk without its pad byte", fromHex("52494646 0d000000 57415645 6a756e6b 01000000 00"), 0},
        {"odd-sized chunk before the samples", riff({mono8, chunk("junk", 3, 4), chunk("data", 10, 10)}), 10},
        {"chunk size equal to what remains", riff({mono8, chunk("junk", 30, 30)}), 0},
        {"chunk size one beyond what remains", riff({mono8, chunk("junk", 31, 30)}), 0},
        {"chunk size of 4 GB", riff({mono8, chunk("junk", 0xFFFFFFFF, 30)}), 0},
        {"sample size beyond what remains: what is there", riff({mono8, chunk("data", 0xFFFFFFFF, 50)}), 50},
        {"no \"fmt \" chunk", riff({chunk("data", 50, 50)}), 0},
        {"\"fmt \" cut short", riff({chunk("fmt ", 16, 10)}), 0},
        {"no samples", riff({mono8, chunk("data", 0, 0)}), 0},
        {"1 sample a second", riff({formatChunk(1, 1, 8), chunk("data", 50, 50)}), 0},
        {"three channels", riff({formatChunk(3, 8000, 8), chunk("data", 60, 60)}), 0},
        {"half a 16-bit stereo frame at the end", riff({formatChunk(2, 8000, 16), chunk("data", 10, 10)}), 8},
        {"header alone", fromHex("52494646 04000000 57415645"), 0},
        {"not RIFF", fromHex("52494658 04000000 57415645"), 0},
    };
    for (const Case& c : cases) {
        // Each case gets its own guard page, so a read past any case's last byte faults.
        const GuardedBytes guarded(c.bytes);
        const auto sound = parseWav(guarded.bytes());
        if (c.samples == 0) {
            EXPECT_FALSE(sound) << c.name;
        } else {
            ASSERT_TRUE(sound) << c.name;
            EXPECT_EQ(sound->samples.size(), c.samples) << c.name;
        }
    }
}

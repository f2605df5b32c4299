/*
 * Builds RIFF WAVE files in memory from a few header fields and checks ParseWave against them.
 * Accepted files must give back the channel count, the 22050 rate and the sample bytes unchanged.
 * Refused ones must set a non-empty error. Every prefix of a header shorter than the full header
 * must also be refused. PlayWaveFileAsync must name a file it cannot play in its error text.
 */
#include "platform/wave_sound.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

// Writes the low byte first: 22050 (0x5622) with four bytes gives 22 56 00 00.
void PutLe(std::string& out, std::uint32_t value, int nBytes)
{
    for (int i = 0; i < nBytes; i++)
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

struct SWaveFields {
    std::uint16_t nFormat = 1;
    std::uint16_t nChannels = 1;
    std::uint32_t nRate = 22050;
    std::uint16_t nBits = 16;
    std::string data = std::string(8, '\x01');
    // Added to the data chunk's stated size but not to its bytes, so the size can point past the
    // end of the file.
    std::uint32_t nDataSizeExtra = 0;  // added to the data chunk's stated size
    bool bExtraChunkFirst = false;     // an odd-sized chunk before the format chunk
};

std::string MakeWave(const SWaveFields& f)
{
    std::string body = "WAVE";
    if (f.bExtraChunkFirst) {
        body += "LIST";
        PutLe(body, 3, 4);
        // The LIST chunk states size 3, so the byte after "abc" is padding that a reader must skip
        // to find "fmt ".
        body += std::string("abc") + '\0';  // padded to an even size
    }
    body += "fmt ";
    PutLe(body, 16, 4);
    PutLe(body, f.nFormat, 2);
    PutLe(body, f.nChannels, 2);
    PutLe(body, f.nRate, 4);
    // The byte rate and block align follow from the fields: mono 16-bit at 22050 gives 44100 and
    // 2.
    PutLe(body, f.nRate * f.nChannels * f.nBits / 8, 4);
    PutLe(body, f.nChannels * f.nBits / 8, 2);
    PutLe(body, f.nBits, 2);
    body += "data";
    PutLe(body, static_cast<std::uint32_t>(f.data.size()) + f.nDataSizeExtra, 4);
    body += f.data;
    std::string file = "RIFF";
    // The RIFF size counts everything after its own field, starting at "WAVE".
    PutLe(file, static_cast<std::uint32_t>(body.size()), 4);
    return file + body;
}

}  // namespace

TEST(WaveSoundTest, ReadsPcmAndRefusesWhatItCannotPlay)
{
    struct Case {
        const char* pName;
        SWaveFields fields;
        bool bAccepted;
    };
    SWaveFields stereo;
    stereo.nChannels = 2;
    SWaveFields compressed;
    // Format tag 3 marks IEEE float samples, which the parser must refuse.
    compressed.nFormat = 3;
    SWaveFields eightBit;
    eightBit.nBits = 8;
    SWaveFields pastEnd;
    pastEnd.nDataSizeExtra = 1000;
    SWaveFields afterOddChunk;
    afterOddChunk.bExtraChunkFirst = true;
    const Case cases[] = {
        {"mono 16-bit", SWaveFields{}, true},  {"stereo", stereo, true},
        {"float samples", compressed, false},  {"8-bit samples", eightBit, false},
        {"data past the end", pastEnd, false}, {"after a padded odd chunk", afterOddChunk, true},
    };
    for (const Case& c : cases) {
        SWaveData wave;
        std::string error;
        EXPECT_EQ(ParseWave(MakeWave(c.fields), wave, &error), c.bAccepted) << c.pName << ": " << error;
        if (c.bAccepted) {
            EXPECT_EQ(wave.nChannels, c.fields.nChannels) << c.pName;
            EXPECT_EQ(wave.nSampleRate, 22050) << c.pName;
            EXPECT_EQ(wave.samples, c.fields.data) << c.pName;
        } else {
            EXPECT_FALSE(error.empty()) << c.pName;
        }
    }
    // Cut anywhere inside the header: refused, never read past the end.
    const std::string whole = MakeWave(SWaveFields{});
    // The default file's header is 44 bytes: 12 for RIFF and WAVE, 24 for the format chunk and 8
    // for the data chunk's header. Each cut from 0 to 43 ends before the samples begin.
    for (std::size_t n = 0; n < 44; n++) {
        SWaveData wave;
        EXPECT_FALSE(ParseWave(std::string_view(whole).substr(0, n), wave)) << n;
    }
}

TEST(WaveSoundTest, AFileThatIsNoSoundIsRefusedWithItsReason)
{
    std::string error;
    EXPECT_FALSE(PlayWaveFileAsync("/nonexistent/komaoto.wav", &error));
    // The error must contain the path, so the user can see which file failed.
    EXPECT_NE(error.find("/nonexistent/komaoto.wav"), std::string::npos) << error;
}

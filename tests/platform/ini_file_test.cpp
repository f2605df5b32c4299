#include "platform/ini_file.h"

#include "temp_dir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

TEST(IniFile, ReadsSectionsKeysAndValues)
{
    CIniFile ini;
    ini.Parse("; comment\r\n[Setting]\r\n  HASH_SIZE = 80 \r\nNAME=駒_１文字\r\n[GAME]\nSENTE_NAME=\nEQ=a=b\n[setting]\nLATE=1\n");
    EXPECT_EQ(ini.Get("SETTING", "hash_size", "40"), "80");  // names compare without case, blanks trimmed
    EXPECT_EQ(ini.Get("SETTING", "NAME", ""), "駒_１文字");
    EXPECT_TRUE(ini.Has("GAME", "SENTE_NAME"));
    EXPECT_EQ(ini.Get("GAME", "SENTE_NAME", "def"), "");  // present but empty: not the default
    EXPECT_EQ(ini.Get("GAME", "EQ", ""), "a=b");
    EXPECT_EQ(ini.Get("SETTING", "LATE", ""), "1");        // a repeated header continues the section
    EXPECT_EQ(ini.Get("GAME", "HASH_SIZE", "none"), "none");
    EXPECT_EQ(ini.Get("NOPE", "X", "d"), "d");
    EXPECT_FALSE(ini.Has("", "; comment"));
    EXPECT_EQ(ini.LineOf("SETTING", "late"), 9);
    EXPECT_EQ(ini.LineOf("GAME", "HASH_SIZE"), 0);
}

// A line that is no text is damage: it is listed by its number and a key on it has no value, so the
// default stands rather than whatever the damage left.
TEST(IniFile, LinesThatAreNoTextAreListedAndTheirKeysNotRead)
{
    using namespace std::string_literals;
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<int> damaged;
        const char* value;  // of X in [A]
    } const cases[] = {
        {"text", "[A]\r\nX=1\r\n", {}, "1"},
        {"a tab in a value", "[A]\r\nX=\t1\r\n", {}, "1"},
        {"CP932", "[A]\r\nX=\x8B\xEE\r\n", {}, "駒"},
        {"a BOM", "\xEF\xBB\xBF[A]\r\nX=1\r\n", {}, "1"},
        {"a NUL in the value", "[A]\r\nX=1\0\0\r\n"s, {2}, "default"},
        {"a lone lead byte", "[A]\r\nX=1\x81\r\n", {2}, "default"},
        {"a carriage return inside the line", "[A]\r\nY=2\rX=1\r\n", {2}, "default"},
        {"a DEL", "[A]\r\nX=1\x7F\r\n", {2}, "default"},
        {"a damaged comment", "[A]\r\n;\x01\r\nX=1\r\n;\x02\r\n", {2, 4}, "1"},
        {"UTF-16", "[\0A\0]\0\r\0\n\0X\0=\0\x31\0\r\0\n\0"s, {1, 2, 3}, "default"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CIniFile ini;
        ini.Parse(c.bytes);
        EXPECT_EQ(ini.GetDamagedLines(), c.damaged);
        EXPECT_EQ(ini.Get("A", "X", "default"), c.value);
        EXPECT_EQ(ini.ToBytes(), c.bytes);  // written back as it came
    }
}

TEST(IniFile, SetKeepsOtherLinesAndRefusesLineBreaks)
{
    CIniFile ini;
    ini.Parse("; keep me\r\n[A]\r\nX=1\r\n; note\r\n\r\n[B]\r\nY=2\r\n");
    ini.Set("a", "X", "10");
    ini.Set("A", "Z", "3");
    ini.Set("C", "W", "4");
    ini.Set("B", "NAME", "evil\r\n[A]\r\nX=99");  // a value cannot smuggle in lines
    EXPECT_EQ(ini.ToBytes(),
              "; keep me\r\n[A]\r\nX=10\r\nZ=3\r\n; note\r\n\r\n[B]\r\nY=2\r\nNAME=evil[A]X=99\r\n[C]\r\nW=4\r\n");
    CIniFile again;
    again.Parse(ini.ToBytes());
    EXPECT_EQ(again.Get("A", "X", ""), "10");

    // A section without a name keeps its header, so its keys never move into the section before it.
    CIniFile unnamed;
    unnamed.Parse("[A]\r\nX=1\r\n[]\r\nY=2\r\n");
    EXPECT_EQ(unnamed.ToBytes(), "[A]\r\nX=1\r\n[]\r\nY=2\r\n");
    EXPECT_FALSE(unnamed.Has("A", "Y"));
}

TEST(IniFile, ProfileCallsCutValuesToTheBuffer)
{
    CTempDir dir;
    const std::string path = dir.Write("t.ini",
        "[TCP]\r\nTCP_USER_NAME=" + std::string(70, 'u') + "\r\nJP=一二三四五\r\nMIX=ab漢字\r\n");
    EXPECT_EQ(GetPrivateProfileString("TCP", "TCP_USER_NAME", "x", 64, path), std::string(63, 'u'));
    EXPECT_EQ(GetPrivateProfileString("TCP", "JP", "", 10, path), "一二三四");  // 9 columns hold four kanji
    EXPECT_EQ(GetPrivateProfileString("TCP", "MIX", "", 4, path), "ab");      // never half a kanji
    EXPECT_EQ(GetPrivateProfileString("TCP", "MISSING", "default", 4, path), "def");
    EXPECT_EQ(GetPrivateProfileString("TCP", "MISSING", "4081", 10, dir.Path("none.ini")), "4081");
}

TEST(IniFile, RewritingChangesOnlyTheLinesSet)
{
    // Lines of every kind another program or a cut copy may leave: a BOM, a line ending in LF alone,
    // CP932 text, bytes that are neither UTF-8 nor CP932, and a UTF-8 last line cut inside a character
    // (it happens to decode as CP932) without a line end.
    const std::string bom = "\xEF\xBB\xBF; メモ\r\n";
    const std::string setting = "[SETTING]\r\nPOS_X = 10\n";
    const std::string game = "[GAME]\r\nSENTE_NAME=\x90\xE6\x8E\xE8\x81\x60\r\nFORM_SENTE=四間飛車\r\n"
                             "BAD=\x85\x40\r\n";
    const std::string cut = "GOTE_NAME=駒_名\xE4\xBA";
    CIniFile ini;
    ini.Parse(bom + setting + game + cut);
    EXPECT_EQ(ini.Get("SETTING", "POS_X", ""), "10");
    EXPECT_EQ(ini.Get("GAME", "SENTE_NAME", ""), "先手～");
    EXPECT_EQ(ini.Get("GAME", "FORM_SENTE", ""), "四間飛車");
    EXPECT_EQ(ini.Get("GAME", "BAD", "def"), "def");
    const std::string mojibake = ini.Get("GAME", "GOTE_NAME", "");
    EXPECT_NE(mojibake, "");

    ini.Set("SETTING", "pos_x", "20");           // set: rewritten in UTF-8, its own line end kept
    ini.Set("GAME", "SENTE_NAME", "先手～");      // the value it has: the CP932 line stays
    ini.Set("GAME", "GOTE_NAME", mojibake);      // the same for the cut line: no mojibake written for good
    ini.Set("GAME", "NEW", "新");                // after the cut last line, which gets a line end
    ini.Set("OTHER", "K", "v");
    EXPECT_EQ(ini.ToBytes(), bom + "[SETTING]\r\nPOS_X=20\n" + game + cut + "\r\nNEW=新\r\n[OTHER]\r\nK=v\r\n");

    ini.Set("GAME", "BAD", "ok");                 // a line that could not be read is replaced when set
    ini.Remove("GAME", "SENTE_NAME");
    EXPECT_EQ(ini.ToBytes(), bom + "[SETTING]\r\nPOS_X=20\n[GAME]\r\nFORM_SENTE=四間飛車\r\nBAD=ok\r\n" + cut +
                                 "\r\nNEW=新\r\n[OTHER]\r\nK=v\r\n");
}

TEST(IniFile, WritesCreateOrUpdateButNeverDestroy)
{
    CTempDir dir;
    const std::string path = dir.Path("new.ini");
    ASSERT_TRUE(WritePrivateProfileString("S", "K", "v", path));
    ASSERT_TRUE(WritePrivateProfileString("S", "K2", "日本語", path));
    EXPECT_EQ(GetPrivateProfileString("S", "K2", "", 255, path), "日本語");
    EXPECT_EQ(GetPrivateProfileString("S", "K", "", 255, path), "v");

    EXPECT_FALSE(WritePrivateProfileString("S", "K", "v", dir.Path("no-folder/x.ini")));

    // Something that is not a regular file is never replaced.
    mkdir(dir.Path("folder.ini").c_str(), 0700);
    EXPECT_FALSE(WritePrivateProfileString("S", "K", "v", dir.Path("folder.ini")));
    EXPECT_TRUE(std::filesystem::is_directory(dir.Path("folder.ini")));
}

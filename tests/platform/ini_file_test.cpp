#include "platform/ini_file.h"

#include "platform/codepage.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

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
}

TEST(IniFile, SetKeepsOtherLinesAndRefusesLineBreaks)
{
    CIniFile ini;
    ini.Parse("; keep me\r\n[A]\r\nX=1\r\n; note\r\n\r\n[B]\r\nY=2\r\n");
    ini.Set("a", "X", "10");
    ini.Set("A", "Z", "3");
    ini.Set("C", "W", "4");
    ini.Set("B", "NAME", "evil\r\n[A]\r\nX=99");  // a value cannot smuggle in lines
    EXPECT_EQ(ini.ToText(),
              "; keep me\r\n[A]\r\nX=10\r\nZ=3\r\n; note\r\n\r\n[B]\r\nY=2\r\nNAME=evil[A]X=99\r\n[C]\r\nW=4\r\n");
    CIniFile again;
    again.Parse(ini.ToText());
    EXPECT_EQ(again.Get("A", "X", ""), "10");

    // A section without a name keeps its header, so its keys never move into the section before it.
    CIniFile unnamed;
    unnamed.Parse("[A]\r\nX=1\r\n[]\r\nY=2\r\n");
    EXPECT_EQ(unnamed.ToText(), "[A]\r\nX=1\r\n[]\r\nY=2\r\n");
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

TEST(IniFile, Cp932FileIsReadAndRewrittenAsUtf8)
{
    CTempDir dir;
    // [GAME] SENTE_NAME=先手～ in CP932
    const std::string path = dir.Write("sjis.ini", "[GAME]\r\nSENTE_NAME=\x90\xE6\x8E\xE8\x81\x60\r\n");
    EXPECT_EQ(GetPrivateProfileString("GAME", "SENTE_NAME", "", 255, path), "先手～");
    ASSERT_TRUE(WritePrivateProfileString("GAME", "GOTE_NAME", "後手", path));
    EXPECT_EQ(dir.Read("sjis.ini"), "[GAME]\r\nSENTE_NAME=先手～\r\nGOTE_NAME=後手\r\n");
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

    // A file that is neither UTF-8 nor CP932 is left as it is rather than replaced.
    const std::string bad = dir.Write("bad.ini", "[S]\r\nK=\x85\x40\r\n");
    EXPECT_FALSE(WritePrivateProfileString("S", "K", "v", bad));
    EXPECT_EQ(dir.Read("bad.ini"), "[S]\r\nK=\x85\x40\r\n");
    EXPECT_EQ(GetPrivateProfileString("S", "K", "def", 10, bad), "def");
}

/*
 * Tests the registry of character converters, a linked list with CharsetConverterList as its head
 * that Older() walks from the newest entry to the oldest. Table converters join the list when
 * constructed and leave it when destroyed, so it is global state that one test hands on to the
 * next. Lookup by name falls back to the identity converter, which makes a CodeCount() of 0 the
 * sign that no table was found.
 */
#include "charsets/CharsetConverter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

void RegisterAll() {
  InitCharsetTables();
  RegisterCodePageTables();
}

std::vector<std::string> NamesNewestFirst() {
  std::vector<std::string> names;
  for (CharsetConverter* c = CharsetConverterList; c != nullptr; c = c->Older()) names.emplace_back(c->Name());
  return names;
}

TEST(CharsetConverterTest, RegistrationOrder) {
  RegisterAll();
  RegisterAll();  // a second start-up registers nothing twice
  // Newest first, so read from the end this is the order of registration: "dummy" is the oldest
  // entry and internalTOsymbol the last added. The vectors are compared whole, so a duplicate or a
  // moved registration fails too.
  std::vector<std::string> expected = {
      "internalTOsymbol",     "internalTOcp1276",     "internalTOunicode",    "unicodeTOinternal",
      "koi8_rTOinternal",     "koi8csTOinternal",     "cp1276TOinternal",     "cp1256TOinternal",
      "cp1255TOinternal",     "cp1254TOinternal",     "cp1253TOinternal",     "cp1252TOinternal",
      "cp1251TOinternal",     "cp1250TOinternal",     "cp852TOinternal",      "cp850TOinternal",
      "cp437TOinternal",      "iso_8859_10TOinternal",
      "iso_8859_9TOinternal", "iso_8859_8TOinternal", "iso_8859_7TOinternal", "iso_8859_6TOinternal",
      "iso_8859_5TOinternal", "iso_8859_4TOinternal", "iso_8859_3TOinternal", "iso_8859_2TOinternal",
      "iso_8859_1TOinternal", "cp895TOinternal",      "kamTOinternal",        "MacRomanTOinternal",
      "wp6TOinternal",        "wp5_czTOinternal",     "wp5TOinternal",        "wp4aTOinternal",
      "dummy"};
  EXPECT_EQ(NamesNewestFirst(), expected);
}

TEST(CharsetConverterTest, LookupFallsBackToIdentity) {
  RegisterAll();
  CharsetConverter* identity = GetCharsetConverter("dummy");
  EXPECT_EQ(identity, IdentityConverter());
  // A null or empty name, an unknown page, the wrong case and a name cut short all miss: the match
  // is exact and covers the whole name.
  for (const char* name : {static_cast<const char*>(nullptr), "", "cp9999TOinternal", "WP5TOINTERNAL", "wp5TOinterna"}) {
    EXPECT_EQ(GetCharsetConverter(name), identity) << (name ? name : "NULL");
  }
  EXPECT_EQ(identity->ConvertCode(0x1234), 0x1234);
  EXPECT_EQ(identity->CodeCount(), 0);
  EXPECT_STREQ(GetCharsetConverter("wp5TOinternal")->Name(), "wp5TOinternal");
}

TEST(CharsetConverterTest, EntryCounts) {
  RegisterAll();
  struct Case {
    const char* name;
    int count;
  } cases[] = {
      {"wp4aTOinternal", 255},         {"wp5TOinternal", 3328},         {"wp5_czTOinternal", 2099},
      {"wp6TOinternal", 3640},         {"kamTOinternal", 255},          {"cp895TOinternal", 255},
      {"iso_8859_1TOinternal", 256},   {"iso_8859_2TOinternal", 256},   {"iso_8859_3TOinternal", 256},
      {"iso_8859_4TOinternal", 256},   {"iso_8859_5TOinternal", 255},   {"iso_8859_6TOinternal", 242},
      {"iso_8859_7TOinternal", 255},   {"iso_8859_8TOinternal", 251},   {"iso_8859_9TOinternal", 256},
      {"iso_8859_10TOinternal", 255},  {"cp852TOinternal", 256},        {"cp1250TOinternal", 256},
      {"cp1251TOinternal", 256},       {"cp1252TOinternal", 256},       {"cp1253TOinternal", 255},
      {"cp1254TOinternal", 256},       {"cp1255TOinternal", 251},       {"cp1256TOinternal", 253},
      {"cp1276TOinternal", 252},       {"koi8csTOinternal", 255},       {"koi8_rTOinternal", 256},
      {"unicodeTOinternal", 255 * 256}, {"internalTOunicode", 1768},
  };
  for (const Case& c : cases) {
    CharsetConverter* converter = GetCharsetConverter(c.name);
    EXPECT_EQ(converter->CodeCount(), c.count) << c.name;
    // Valid codes run from 0 to count - 1. The largest count, 255 * 256 = 0xFF00, still fits in
    // u16, so the cast loses nothing.
    EXPECT_EQ(converter->ConvertCode(static_cast<u16>(c.count)), 0) << c.name << ": one past the end";
    EXPECT_EQ(converter->ConvertCode(0xFFFF), 0) << c.name;
  }
}

TEST(CharsetConverterTest, TableKinds) {
  const u8 bytes[3] = {0, 0x41, 0xFF};
  const u8 page1[256] = {7};
  const u8* const pages8[2] = {nullptr, page1};
  const u16 page0[256] = {0, 0x1234};
  const u16* const pages16[1] = {page0};
  CharsetConverter* before = CharsetConverterList;
  {
    // The inner scope destroys the converters before the list is checked again, while the arrays
    // declared outside it outlive the converters that read them.
    CharsetTable8 flat("test8", 3, bytes);
    CharsetPagedTable8 paged8("testPaged8", 2, pages8);
    CharsetPagedTable16 paged16("testPaged16", 1, pages16);
    EXPECT_EQ(GetCharsetConverter("test8"), &flat);
    EXPECT_EQ(flat.ConvertCode(2), 0xFF);
    EXPECT_EQ(flat.ConvertCode(3), 0);
    // The high byte picks the page and the low byte the entry: 0x0100 is entry 0 of page 1, which
    // holds 7.
    EXPECT_EQ(paged8.ConvertCode(0x0100), 7);
    EXPECT_EQ(paged8.ConvertCode(0x0001), 0) << "absent page";
    EXPECT_EQ(paged8.ConvertCode(0x0200), 0) << "beyond the pages";
    // Two pages of 256 codes, the absent one included.
    EXPECT_EQ(paged8.CodeCount(), 512);
    EXPECT_EQ(paged16.ConvertCode(1), 0x1234);
  }
  EXPECT_EQ(CharsetConverterList, before) << "destroyed converters unlink themselves";
  EXPECT_EQ(GetCharsetConverter("test8"), IdentityConverter());
}

TEST(CharsetConverterTest, KamenickyHasTwoNames) {
  RegisterAll();
  CharsetConverter* kam = GetCharsetConverter("kamTOinternal");
  CharsetConverter* cp895 = GetCharsetConverter("cp895TOinternal");
  // Two unregistered names would both give the identity converter and pass the loop without
  // testing a table.
  ASSERT_NE(kam, cp895);
  // The counter is an int because a u16 would wrap to 0 and never reach 0x10000.
  for (int code = 0; code < 0x10000; ++code) {
    ASSERT_EQ(kam->ConvertCode(static_cast<u16>(code)), cp895->ConvertCode(static_cast<u16>(code))) << code;
  }
}

}  // namespace

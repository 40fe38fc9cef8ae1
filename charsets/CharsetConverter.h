#pragma once
// Named one-way code converters. Every converter links itself into CharsetConverterList when it is
// built and unlinks itself when destroyed; the tables behind them are constant data.
#include "utils/typedfs.h"

class CharsetConverter {
 public:
  // The identity converter of that name, linked as the newest converter.
  explicit CharsetConverter(const char* name);
  virtual ~CharsetConverter();
  CharsetConverter(const CharsetConverter&) = delete;
  CharsetConverter& operator=(const CharsetConverter&) = delete;

  // The converted code, 0 when the code has no mapping.
  virtual u16 ConvertCode(u16 code) const { return code; }
  // How many source codes the converter covers; 0 marks the identity converter.
  virtual u16 CodeCount() const { return 0; }

  const char* Name() const { return name_; }
  CharsetConverter* Older() const { return older_; }
  CharsetConverter* Newer() const { return newer_; }

 private:
  CharsetConverter* newer_ = nullptr;
  CharsetConverter* older_ = nullptr;
  const char* name_;
};

// The newest registered converter; the list runs through Older() down to the first one.
extern CharsetConverter* CharsetConverterList;

class CharsetTable16 : public CharsetConverter {
 public:
  CharsetTable16(const char* name, u16 count, const u16* table) : CharsetConverter(name), count_(count), table_(table) {}
  u16 ConvertCode(u16 code) const override { return code < count_ ? table_[code] : 0; }
  u16 CodeCount() const override { return count_; }

 private:
  u16 count_;
  const u16* table_;
};

class CharsetTable8 : public CharsetConverter {
 public:
  CharsetTable8(const char* name, u16 count, const u8* table) : CharsetConverter(name), count_(count), table_(table) {}
  u16 ConvertCode(u16 code) const override { return code < count_ ? table_[code] : 0; }
  u16 CodeCount() const override { return count_; }

 private:
  u16 count_;
  const u8* table_;
};

// Paged by the high byte of the code; each page holds 256 entries or is null.
template <typename Entry>
class CharsetPagedTable : public CharsetConverter {
 public:
  CharsetPagedTable(const char* name, u8 pageCount, const Entry* const* pages)
      : CharsetConverter(name), pageCount_(pageCount), pages_(pages) {}
  u16 ConvertCode(u16 code) const override {
    unsigned page = code >> 8;
    return (page < pageCount_ && pages_[page] != nullptr) ? pages_[page][code & 0xFF] : 0;
  }
  u16 CodeCount() const override { return static_cast<u16>(pageCount_ * 256); }

 private:
  u8 pageCount_;
  const Entry* const* pages_;
};

using CharsetPagedTable16 = CharsetPagedTable<u16>;
using CharsetPagedTable8 = CharsetPagedTable<u8>;

// The identity converter "dummy": the answer for every name that no converter has.
CharsetConverter* IdentityConverter();

// The converter registered under exactly this name (case-sensitive), else the identity converter;
// never null.
CharsetConverter* GetCharsetConverter(const char* name);

// Registration at start-up, in this order, so that the list (and the code-page listing built from
// it) always comes out the same: InitCharsetTables (the WordPerfect and Macintosh Roman tables),
// RegisterCodePageTables, the HTML reader's entity table and the MathType reader's font tables.
// Each call registers its converters once; later calls do nothing.
void InitCharsetTables();
void RegisterCodePageTables();

#pragma once
// The tokenizer that the markup readers (HTML, DocBook, Accent, and the AbiWord and SVG readers to
// come) share: it reads the input one token at a time - a character, an entity, a start or end tag
// with its attributes, a comment, a CDATA section - and keeps the token's text and attributes for the
// reader's token handler. A reader derives from DocumentReader for its output and from this for its
// input.
//
// Markup is read through the document's character set: the characters of the text as it names them,
// the tags as bytes (their names and the attribute values the readers look at are ASCII), except in
// UTF-16, where every character of the markup is one 16-bit unit pair and a tag's non-ASCII characters
// are kept in UTF-8.
//
// Everything a token holds is bounded: a name, an attribute value and a comment keep their first
// bytes and step over the rest, so that no input makes a token grow without end.
#include <array>
#include <cstdio>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "text/TextReader.h"
#include "utils/typedfs.h"

class CharsetConverter;

enum class MarkupTokenKind : u8 {
  Character = 0,      // one character below 256 other than a markup one; TokenChar holds it
  Entity = 1,         // "&name;"
  StartTag = 2,       // "<NAME>", TagAttributes
  EndTag = 3,         // "</NAME>", TagAttributes
  Comment = 4,        // the whole comment, "<!--" to "-->"
  EmptyElement = 5,   // "<NAME>" of a tag closed by "/>", TagAttributes
  EmptyElementEnd = 6,  // not produced by the tokenizer; readers that make it treat it as an end tag
  WideCharacter = 8,  // a character of 256 or more; TokenChar holds it, TokenText its UTF-8
  CData = 9,          // the section, "<![CDATA[" to "]]>", or one piece of a long one
  End = 127,          // the end of the input
};

struct MarkupAttribute {
  std::string key;
  std::string value;
};

// The longest tag or entity name kept; a longer one keeps its first bytes.
constexpr std::size_t MaxMarkupName = 256;
// The longest attribute value kept (a data URI holds a whole picture); the rest is stepped over.
constexpr std::size_t MaxAttributeValue = 64u << 20;
// Attributes kept per tag; further ones are read and dropped.
constexpr std::size_t MaxAttributes = 256;
// The longest comment kept: LaTeX comment lines. A CDATA section is text (a listing's): a longer
// one comes in pieces of this size, so that none of it is lost and no token grows without end.
constexpr std::size_t MaxCommentText = 1u << 20;
// An entity name longer than this is no entity: its '&' stands for itself.
constexpr std::size_t MaxEntityName = 32;
// The entities a document declares in its document type are kept up to this many, each with the
// first bytes of its text: a declaration cannot make the reader's memory grow without end.
constexpr std::size_t MaxDeclaredEntities = 1024;
constexpr std::size_t MaxDeclaredEntityText = 16u << 10;
// The output that the declared entities of one document may make: a few references to a long text
// cannot make a document of gigabytes.
constexpr std::size_t MaxDeclaredEntityOutput = 16u << 20;

class MarkupReaderBase {
 public:
  // Reads the bytes from their start in single bytes through the identity converter; a byte-order
  // mark at the start (UTF-8 or UTF-16 in either order) chooses Unicode for the whole input, and is
  // stepped over.
  void BindMarkup(ByteView input);

  // Reads one token; with upper set, the ASCII letters of tag names are upper-cased (attribute keys
  // and values, entity names and comments stay as they stand).
  MarkupTokenKind ReadMarkupToken(bool upper);

  // Moves to where the end tag of the name begins ("</" and the name, without case), or to the end
  // of the input: the text of a script or a style sheet is no markup ("a < b", "'</p>'").
  void SkipRawTextTo(std::string_view name);

  // Chooses the character set of the following characters from the name a document gives. A name
  // whose converter does not exist leaves the bytes read one by one through the identity converter
  // and gives false (the reader reports the name, CharsetName()). An input whose byte-order mark
  // chose Unicode keeps it: a declaration inside cannot describe its own bytes otherwise.
  bool SelectCharset(std::string_view name);
  // The converter name that the last SelectCharset looked up.
  const char* CharsetName() const { return charsetName_.Text(); }
  // The converter of the characters read now: the reader's InputCharset.
  CharsetConverter* CurrentCharset() const { return CharReader.Converter(); }

  // The tag's name: TokenText without "<" or "</" and ">"; empty for other tokens.
  std::string_view TagName() const;
  // The entity's name: TokenText without "&" and ";"; empty for other tokens.
  std::string_view EntityName() const;
  // The value of the first attribute of the key, compared without case ("src" or "SRC"); null when
  // the tag has none.
  const std::string* Attribute(std::string_view key) const;
  // The text of a general entity that the document declares in the internal subset of its document
  // type ("<!ENTITY name 'text'>"), in the bytes of the document's character set (UTF-8 for UTF-16)
  // with the references to entities declared before it replaced; null for any other name. An
  // external entity, a parameter entity and one whose text holds markup are not kept.
  const std::string* DeclaredEntity(std::string_view name) const;
  // The part of a comment or CDATA token that its text says: without the markup around it, the
  // dashes of "<!--" and "-->" and the blanks at both ends.
  std::string_view CommentBody() const;
  // The text of a CDATA token: without "<![CDATA[" before the first piece and "]]>" after the last.
  std::string_view CDataText() const;
  // Whether the CDATA token is a piece after the first of its section.
  bool CDataContinued() const { return cdataContinued_; }

  // The bytes ahead of the cursor, at most limit of them, up to the first that plain does not mark
  // (it marks no byte of 0x80 or more): for a reader that puts a run of ASCII characters at once
  // rather than token by token. Empty
  // where characters are no single bytes (UTF-16) or a CDATA section goes on. The cursor stays;
  // SkipPlainBytes steps over what the reader took.
  std::string_view PlainBytesAhead(std::span<const bool, 256> plain, std::size_t limit);
  void SkipPlainBytes(std::size_t count) { CharReader.Bytes().Skip(count); }
  // The byte of the character token just read, when the token is that one byte, and the plain bytes
  // ahead of it: a run that begins with the token. Empty where the token is no such byte.
  std::string_view TokenAndPlainBytesAhead(std::span<const bool, 256> plain, std::size_t limit);

  // Where the next token begins, as an offset in the bound input; a reader that reads ahead goes
  // back with SeekMarkup.
  u64 MarkupPosition() const { return CharReader.Position(); }
  void SeekMarkup(u64 position) { CharReader.Bytes().Seek(position); }
  bool MarkupAtEnd() const { return CharReader.AtEnd(); }

  TextReader CharReader{ByteView(), TextCharset{}};
  // Whether the references in attribute values ("&amp;", "&#38;", a declared entity) are replaced
  // by what they stand for, as they are in the text: a file name or a caption given with "&amp;"
  // means the character. A reference nothing is known for stays as written. A reader whose text
  // keeps references as they stand (Accent) keeps them in its attributes too.
  bool DecodeAttributeReferences = true;
  // The converter of named entities: "htmlTOinternal" for the readers that take HTML's names.
  CharsetConverter* EntityCharset = nullptr;
  MarkupTokenKind TokenKind = MarkupTokenKind::End;
  std::string TokenText;
  // The character of a Character or WideCharacter token.
  i32 TokenChar = 0;
  // The attributes of the tag just read, in their order (named apart from a reader's attribute
  // stack, Attributes).
  std::vector<MarkupAttribute> TagAttributes;

 private:
  // The next character of the markup, -1 at the end.
  i32 MarkupChar();
  // The next character of the markup, left to be read.
  i32 PeekMarkupChar();
  // Whether the '<' just read begins a tag.
  bool OpensTag();
  void Append(std::string& text, i32 c, std::size_t limit);
  void ReadTag(bool upper);
  // ReadTag over single bytes for a name that begins with a letter and ends in '>', white space or
  // "/>" (or the input's end); false, having read nothing, for any other tag.
  bool ReadByteTag(bool upper);
  void ReadAttributes();
  void ReadByteAttributes();
  void ReadComment();
  // Reads a CDATA section, or the next piece of one that continued is true for.
  void ReadCData(bool continued);
  void ReadEntity();
  bool HasInternalSubset();
  void ReadDoctype();
  void ReadInternalSubset();
  void ReadEntityDeclaration();
  // Reads up to the closing quote; the characters go into text when it is given.
  void SkipQuoted(i32 quote, std::string* text);
  // Reads from c, which was just read, to the '>' that ends a declaration, over quoted text.
  void SkipDeclarationFrom(i32 c);
  std::string ExpandDeclared(std::string_view text) const;
  // The attribute value with its references replaced, when they are.
  std::string AttributeValue(std::string_view value) const;
  // Appends what the reference of the name (without '&' and ';') stands for, in the bytes that the
  // attribute values hold; false, appending nothing, for a reference nothing is known for.
  bool AppendReference(std::string& value, std::string_view name) const;
  // Appends the character of the Unicode value and internal code in those bytes: UTF-8 where the
  // document is Unicode, else the byte that the document's character set reads as that character.
  bool AppendReferencedCharacter(std::string& value, i32 unicode, u16 internal) const;

  DynString charsetName_;
  bool byteOrderMark_ = false;
  // Where the CDATA section cut after the last piece goes on (none: UINT64_MAX), and the brackets
  // held back from that piece, which may begin its "]]>".
  u64 cdataResumeAt_ = UINT64_MAX;
  int cdataCarried_ = 0;
  bool cdataContinued_ = false;
  bool cdataClosed_ = false;
  std::map<std::string, std::string, std::less<>> declaredEntities_;
};

// Appends the character in UTF-8.
void AppendUtf8(std::string& text, i32 c);

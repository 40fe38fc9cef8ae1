#pragma once
// Compares a converted document with the text an independent extractor (wpd2text) finds in it: the
// documents of a corpus folder that come with such a reference, and the share of its words kept.
#include <string>
#include <vector>

#include "tests/support/FileBytes.h"

// The documents of the folder that have a reference text NAME.wpd2text.txt beside them, sorted.
std::vector<std::string> CorpusDocuments(const std::string& folder);
// Words as runs of ASCII letters and digits, lower case. Accented letters count as their base letter
// whether written in UTF-8 or as LaTeX accents (é, \'e, \'{e}, \c{c}), a character set as text in a
// super- or subscript (\TextInMath{é}) stays in its word, and soft hyphens (U+00AD, \-) are
// dropped, so that both sides of a comparison spell a word alike.
std::vector<std::string> CorpusWords(const std::string& text);
// The percentage of the reference's words (with repeats) found among the output's words.
double WordCoverage(const std::string& reference, const std::string& output);

/*
 * Answers false to object and caption requests, reading no input and writing nothing.
 */
#include "pictures/WpObjectReader.h"

bool WpObjectReader::ConvertObjectHere() { return false; }
bool WpObjectReader::WriteCaption(u16) { return false; }
bool WpObjectReader::WriteCaptionLabel(const BoxDescriptor&) { return false; }

/*
 * Answers false without reading or writing, so a reader overrides only what it gives.
 */
#include "pictures/ObjectCodeReader.h"

bool ObjectCodeReader::ConvertObjectHere() { return false; }
bool ObjectCodeReader::WriteCaption(u16) { return false; }
bool ObjectCodeReader::WriteCaptionLabel(const BoxDescriptor&) { return false; }

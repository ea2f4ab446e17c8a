// The earlier program's documents (".cvd") and plain text with underlined titles (".txt").
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class TAppDocument;

void ReadCvdDocument(TAppDocument& document);
void WriteCvdDocument(TAppDocument& document);
void ReadTextDocument(TAppDocument& document);
void WriteTextDocument(TAppDocument& document);

bool IsGroupUnderline(const std::vector<std::string>& lines, std::int32_t i);
bool IsPageUnderline(const std::vector<std::string>& lines, std::int32_t i);
// Groups plus the pages of all groups.
std::int32_t ItemCount(const TAppDocument& document);

#pragma once
// The sample's level page: the demo level and its scripts compiled from their XML when the page is made, shown as
// an outline of its scenes with their objects by kind and their script blocks by kind, or as the log line of a
// level or script that does not compile.
#include <memory>
#include <string>
#include <vector>

#include "core/fs/path.h"
#include "sample/sample_page.h"

// The outline's lines: the level, then per scene a line of its objects and one of its script blocks; one line naming
// the failure when the level does not compile or its data is refused, and a last one when its scripts fail so.
std::vector<std::u16string> MakeLevelOutline(const lk::fs::CPath& folder);

std::unique_ptr<CSamplePage> MakeLevelPage();

#pragma once
// The sample's level page: the demo level compiled from its XML when the page is made, shown as an outline of its
// scenes and their objects by kind, or as the log line of a level that does not compile.
#include <memory>
#include <string>
#include <vector>

#include "core/fs/path.h"
#include "sample/sample_page.h"

// The outline's lines: the level, then one line per scene; one line naming the failure when the level does not
// compile or its data is refused.
std::vector<std::u16string> MakeLevelOutline(const lk::fs::CPath& folder);

std::unique_ptr<CSamplePage> MakeLevelPage();

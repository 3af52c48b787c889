// libFuzzer target: a masks board from text lines "glows <tokens>", "connections_<n> <tokens>" (trays 1 to 4) and
// "roller_<i> <list>" (rollers 1 to 4), each value cut to the 88 characters of a block argument. Every roller
// gets the four trays with their connections, keeps its list, and, when none is left without trays, every column
// is lit, each roller turned both ways and every column lit again. Nothing hangs or breaks, and light reaches
// the masks only in a column.
#include <array>
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>

#include "fuzz/quiet_fuzz_target.h"
#include "game/minigames/masks.h"

namespace
{
using game::CMasks;
constexpr size_t kValueLength = 88;
constexpr int32_t kTrays = 4;

std::string Value(const std::string& line, size_t from)
{
    return line.substr(std::min(from, line.size()), kValueLength);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    std::string glows;
    std::array<std::string, kTrays> connections;
    std::array<std::string, CMasks::kRollerCount> lists;
    for (std::string line; std::getline(in, line);)
    {
        if (line.rfind("glows ", 0) == 0)
            glows = Value(line, 6);
        else if (line.rfind("connections_", 0) == 0 && line.size() > 13 && line[12] >= '1' && line[12] <= '4')
            connections[static_cast<size_t>(line[12] - '1')] = Value(line, 14);
        else if (line.rfind("roller_", 0) == 0 && line.size() > 8 && line[7] >= '1' && line[7] <= '4')
            lists[static_cast<size_t>(line[7] - '1')] = Value(line, 9);
    }

    std::array<CMasks::Roller, CMasks::kRollerCount> rollers;
    bool board = true;
    for (size_t k = 0; k < rollers.size(); ++k)
    {
        CMasks::Roller& roller = rollers[k];
        std::istringstream tokens(glows);
        for (std::string token; tokens >> token;)
        {
            CMasks::PointPair pair;
            if (CMasks::ReadPointToken(token, pair))
                roller.m_Glows[pair] = new CMasks::Look(nullptr);
        }
        for (int32_t n = 1; n <= kTrays; ++n)
        {
            CMasks::Tray tray;
            tray.m_Number = n;
            tray.ParseConnections(connections[static_cast<size_t>(n - 1)]);
            roller.m_Trays.push_back(tray);
        }
        roller.Relink();
        roller.KeepOnly(CMasks::ReadTrayList(lists[k]));
        board = board && !roller.m_Trays.empty();
    }
    if (!board)
        return 0;
    CMasks::Masks top;
    CMasks::Masks bottom;
    top.m_OnLit = [](int32_t column) { lk::test::FuzzCheck(column >= 0 && column < CMasks::kColumnCount); };
    CMasks::LinkColumn(rollers, top, bottom);
    const auto lightAll = [&bottom] {
        for (int32_t column = 0; column < CMasks::kColumnCount; ++column)
            bottom.Light(column + CMasks::kColumnCount);
    };
    lightAll();
    for (CMasks::Roller& roller : rollers)
    {
        roller.RotateForward();
        lightAll();
        roller.RotateBackward();
        roller.RotateBackward();
        lightAll();
    }
    return 0;
}

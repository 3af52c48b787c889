// libFuzzer target: the bytes before the first zero byte read as event data (the root and each element under
// it one record), the bytes after it as a saved game event state. Nothing breaks; an offer never lowers a count and
// leaves a persistent satisfied record as it was; a record's save loads back into the record, its count with it when it
// is persistent.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "core/settings/settings.h"
#include "fuzz/quiet_fuzz_target.h"
#include "game/scene/game_event.h"

namespace
{
using game::CGameEvent;
using game::CGameEventState;

// Every record is offered every record: a few suffice for the combinations to meet.
constexpr size_t kMaxRecords = 16;

void Offer(CGameEvent& record, const CGameEvent& happened)
{
    const int32_t before = record.GetRealQuantity();
    const bool frozen = record.IsPersistent() && record.IsSatisfied();
    record.Match(happened);
    lk::test::FuzzCheck(record.GetRealQuantity() >= before);
    lk::test::FuzzCheck(!frozen || record.GetRealQuantity() == before);
}

void CheckSaveLoadsBack(CGameEvent& record)
{
    CGameEventState saved;
    record.SaveState(saved);
    const std::string text = gamestate::SavedText(saved);
    CGameEventState loaded;
    lk::test::FuzzCheck(gamestate::LoadText(loaded, text));
    const int32_t count = record.GetRealQuantity();
    lk::test::FuzzCheck(record.LoadState(loaded));
    lk::test::FuzzCheck(record.GetRealQuantity() == (record.IsPersistent() ? count : 0));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const size_t split = std::min(input.find('\0'), input.size());
    const std::string_view xml = input.substr(0, split);
    const std::string_view json = split < input.size() ? input.substr(split + 1) : std::string_view();

    CGameEventState state;
    (void)gamestate::LoadText(state, json);

    lk::core::CSettings settings;
    if (!settings.LoadXmlBuffer(xml.data(), xml.size()))
        return 0;
    // The root is a record too, of the elements under it as a combination.
    const lk::core::CSettingsGroup& root = settings.GetFirstGroup();
    std::vector<CGameEvent::Ptr> records;
    if (CGameEvent::Ptr record = CGameEvent::Read(root))
        records.push_back(std::move(record));
    for (const lk::core::SettingsGroupPtr& element : root.GetChildren())
    {
        if (records.size() == kMaxRecords)
            break;
        if (CGameEvent::Ptr record = CGameEvent::Read(*element))
            records.push_back(std::move(record));
    }
    for (const CGameEvent::Ptr& record : records)
    {
        (void)record->LoadState(state);
        for (const CGameEvent::Ptr& happened : records)
            Offer(*record, *happened);
        CheckSaveLoadsBack(*record);
        record->SaveState(state);
    }
    return 0;
}

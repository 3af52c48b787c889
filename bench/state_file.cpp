// A quest state of 200 scenes of 50 objects (about 3.5 MB of text), checksummed, beside its peers measured on the
// same bytes in the same run, rounds interleaved (medians of several rounds):
// - write: WriteStateFile (text, checksum, safe write and fsync) vs a plain write and fsync of the same bytes;
//   goal at most 2x;
// - text: MakeStateText (the styled text and its checksum) vs RapidJSON's PrettyWriter writing the same document
//   at the same indent; goal at most 1x;
// - read: ReadStateFile (file, parse, load, checksum check) vs RapidJSON reading the same file into its document
//   and walking every value; goal at most 1.5x.
// The log's minimum level is 1, the engine's default, as in play.

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <rapidjson/document.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include "core/diag/log.h"
#include "core/misc/text.h"
#include "disk_timing.h"
#include "gamestate/state_file.h"
#include "qe/quest_state.h"

namespace
{
using Root = gamestate::CCrcProtectedState<qe::CLevelState>;
constexpr int kRounds = 11;

void Fill(qe::CLevelState& level)
{
    level.m_LevelId = gamestate::Id("bench_level");
    for (int s = 0; s < 200; ++s)
    {
        qe::CSceneState& scene = level.AddSceneState(1000 + s);
        scene.m_Visited = s % 3;
        qe::CSceneScriptState& script = level.m_LevelScriptState.AddSceneScriptState(1000 + s);
        for (int o = 0; o < 50; ++o)
        {
            qe::CSceneObjectState& object = scene.AddObjectState(100000LL * s + o);
            object.m_Flags = o % 7;
            object.m_Z = static_cast<float>(o) * 0.25f + 0.1f;
            if (o % 5 == 0)
                qe::SetAttributeEntry(object.m_Attributes, gamestate::Id("state")) = gamestate::Id("open");
            script.AddBlockState(200000LL * s + o).m_Flags = o % 3;
        }
    }
}

// Every value of the document, as a reader that takes a document's values would visit them.
size_t Walk(const rapidjson::Value& value)
{
    size_t count = 1;
    if (value.IsObject())
    {
        for (const auto& member : value.GetObject())
            count += Walk(member.value);
    }
    else if (value.IsArray())
    {
        for (const rapidjson::Value& item : value.GetArray())
            count += Walk(item);
    }
    return count;
}
} // namespace

int main()
{
    lk::diag::GetLog()->SetMinLevel(1);
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "lk_bench_state_file";
    std::filesystem::create_directories(folder);
    const std::string file = (folder / "quest.json").string();
    const std::string plain = (folder / "plain.json").string();
    const std::u16string path = lk::Utf8ToWide(file);

    Root root(nullptr, gamestate::Id("quest"));
    Fill(root.GetBaseState());
    if (!root.WriteStateFile(path))
        return 1;
    const marshal::CDataBuffer written(path);
    const std::string text(reinterpret_cast<const char*>(written.GetData()), written.GetSize());
    rapidjson::Document document;
    document.Parse(text.data(), text.size());
    if (document.HasParseError())
        return 1;

    std::vector<double> writes;
    std::vector<double> plains;
    std::vector<double> texts;
    std::vector<double> pretties;
    std::vector<double> reads;
    std::vector<double> peers;
    size_t prettySize = 0;
    size_t values = 0;
    const auto write = [&] { return root.WriteStateFile(path); };
    const auto plainWrite = [&] { return lk::bench::WritePlainSynced(plain, text); };
    const auto makeText = [&] { return root.MakeStateText().size() == text.size(); };
    const auto pretty = [&] {
        rapidjson::StringBuffer buffer;
        rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(buffer);
        writer.SetIndent(' ', 3);
        document.Accept(writer);
        prettySize = buffer.GetSize();
        return prettySize > 0;
    };
    const auto read = [&] {
        Root back(nullptr, gamestate::Id("quest"));
        return back.ReadStateFile(path) == gamestate::kReadLoaded;
    };
    const auto peer = [&] {
        const marshal::CDataBuffer bytes(path);
        rapidjson::Document parsed;
        parsed.Parse(reinterpret_cast<const char*>(bytes.GetData()), bytes.GetSize());
        values = Walk(parsed);
        return !parsed.HasParseError();
    };
    for (int i = 0; i < kRounds; ++i)
    {
        const bool first = i % 2 == 0;
        bool ok = true;
        ok = ok && (first ? lk::bench::Timed(write, writes) && lk::bench::Timed(plainWrite, plains)
                          : lk::bench::Timed(plainWrite, plains) && lk::bench::Timed(write, writes));
        ok = ok && (first ? lk::bench::Timed(makeText, texts) && lk::bench::Timed(pretty, pretties)
                          : lk::bench::Timed(pretty, pretties) && lk::bench::Timed(makeText, texts));
        ok = ok && (first ? lk::bench::Timed(read, reads) && lk::bench::Timed(peer, peers)
                          : lk::bench::Timed(peer, peers) && lk::bench::Timed(read, reads));
        if (!ok)
            return 1;
    }
    std::filesystem::remove_all(folder);

    const double writeMs = lk::bench::Median(writes);
    const double plainMs = lk::bench::Median(plains);
    const double textMs = lk::bench::Median(texts);
    const double prettyMs = lk::bench::Median(pretties);
    const double readMs = lk::bench::Median(reads);
    const double peerMs = lk::bench::Median(peers);
    std::printf("state_file: %.2f MB quest state (medians of %d)\n", static_cast<double>(text.size()) / 1e6, kRounds);
    std::printf("state_file: write %.2f ms vs plain write+fsync %.2f ms: %.2fx (goal at most 2x)\n", writeMs, plainMs,
                writeMs / plainMs);
    std::printf("state_file: text %.2f ms vs RapidJSON PrettyWriter %.2f ms (%.2f MB): %.2fx (goal at most 1x)\n",
                textMs, prettyMs, static_cast<double>(prettySize) / 1e6, textMs / prettyMs);
    std::printf("state_file: read %.2f ms vs RapidJSON read and walk of %zu values %.2f ms: %.2fx (goal at most "
                "1.5x)\n",
                readMs, values, peerMs, readMs / peerMs);
    return 0;
}

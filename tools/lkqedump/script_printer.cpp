/*
 * Turns compiled script data into text, going from levels to scenes to blocks and from there into
 * command trees. The outer function prints the level and scene lines and hands each block to a
 * printer object that appends to the same string, so the lines come out in walking order. What a
 * block contains is read from the layout table of its kind rather than coded here per kind.
 * Offsets after an "@" count from the start of the script data.
 */
#include "script_printer.h"

#include <cinttypes>
#include <cstdio>

#include "print_text.h"

namespace qe::tools
{
namespace
{
// Keeps a reference to the output string and a pointer to the start of the data; both must outlive
// the printer.
class CPrinter
{
public:
    CPrinter(std::string& out, const uint8_t* base) : m_Out(out), m_Base(base) {}

    // Prints a command and everything below it. A group gets a header line and then calls this
    // again for each child one level deeper; a plain command puts its name and arguments on a
    // single line. Any group that is not parallel is shown as a sequence.
    void Tree(CCommandView command, int depth)
    {
        const std::string indent(static_cast<size_t>(depth) * 2, ' ');
        Add(m_Out, "%s@%td ", indent.c_str(), command.GetRecord() - m_Base);
        if (command.IsGroup())
        {
            Add(m_Out, "%s size %u children %u\n", command.GetKind() == kCommandParallel ? "parallel" : "sequence",
                command.GetSize(), command.GetChildCount());
            CCommandView child = command.GetFirstChild();
            for (uint32_t i = 0; i < command.GetChildCount(); ++i, child = child.GetNext())
                Tree(child, depth + 1);
            return;
        }
        Add(m_Out, "command %s size %u arguments %u", Quoted(command.GetName()).c_str(), command.GetSize(),
            command.GetArgumentCount());
        for (uint32_t i = 0; i < command.GetArgumentCount(); ++i)
            Add(m_Out, " %s=%s", Quoted(command.GetArgumentKey(i)).c_str(),
                Quoted(command.GetArgumentValue(i)).c_str());
        m_Out += "\n";
    }

    // Follows the order of the layout: the head line, then the texts, then the parts. A block kind
    // that uses the existing part types needs no change here.
    void Block(const CBlockView& block)
    {
        const BlockLayout& layout = block.GetLayout();
        Add(m_Out, "    @%td %s block %s guid 0x%016" PRIX64 " size %u", block.GetRecord() - m_Base, layout.name,
            Quoted(block.GetId()).c_str(), block.GetGuid(), block.GetSize());
        // A zero flagsAt marks a kind without flags, so the word is left out instead of showing a
        // made-up 0.
        if (layout.flagsAt != 0)
            Add(m_Out, " flags %u", block.GetFlags());
        m_Out += "\n";
        // A text that belongs to no attribute has a null name in the layout and is labelled
        // "(text)".
        for (uint32_t i = 0; i < layout.textCount; ++i)
            Add(m_Out, "      %s %s\n", layout.texts[i].attribute ? layout.texts[i].attribute : "(text)",
                Quoted(block.GetText(i)).c_str());
        for (uint32_t p = 0; p < layout.partCount; ++p)
        {
            const BlockPart& part = layout.parts[p];
            // Trees are dealt with before the counted parts. A part with an offset field is always
            // listed, with ", none" if its tree is missing; one without that field appears only if
            // it has a tree.
            if (part.type == PartType::kTree)
            {
                if (part.offsetAt != 0)
                    Add(m_Out, "      %s at %td%s\n", part.element, block.GetPart(p) - block.GetRecord(),
                        block.HasTree(p) ? ":" : ", none");
                else if (block.HasTree(p))
                    Add(m_Out, "      %s:\n", part.element);
                // Depth 4 means eight spaces, two more than the label of the part above it.
                if (block.HasTree(p))
                    Tree(block.GetTree(p), 4);
                continue;
            }
            const uint32_t count = block.GetCount(p);
            // Empty lists print no line at all, so a part missing from the dump has a count of 0.
            if (count == 0)
                continue;
            Add(m_Out, "      %s %u:", part.type == PartType::kMembers ? "members" : part.element, count);
            switch (part.type)
            {
            // Both types hold guids and differ only in their label. They are printed without the
            // padding to 16 digits that block and scene guids get.
            case PartType::kGuids:
            case PartType::kMembers:
                for (uint32_t i = 0; i < count; ++i)
                    Add(m_Out, " 0x%" PRIX64, block.GetGuid(p, i));
                m_Out += "\n";
                break;
            case PartType::kArguments:
                for (uint32_t i = 0; i < count; ++i)
                    Add(m_Out, " %s=%s", Quoted(block.GetArgumentKey(p, i)).c_str(),
                        Quoted(block.GetArgumentValue(p, i)).c_str());
                m_Out += "\n";
                break;
            case PartType::kItemLists: {
                // Ends the heading first, since each item list takes a line of its own, with its
                // tree below it.
                m_Out += "\n";
                CItemListView list = block.GetFirstItemList(p);
                for (uint32_t i = 0; i < count; ++i, list = list.GetNext())
                {
                    Add(m_Out, "      @%td item list held %s size %u%s\n", list.GetRecord() - m_Base,
                        Quoted(list.GetHeldItem()).c_str(), list.GetSize(), list.HasTree() ? "" : " no tree");
                    if (list.HasTree())
                        Tree(list.GetTree(), 4);
                }
                break;
            }
            // Not reached, as tree parts have already continued the loop above; the case completes
            // the switch over the part types.
            case PartType::kTree:
                break;
            }
        }
    }

private:
    std::string& m_Out;
    const uint8_t* m_Base;
};
} // namespace

std::string PrintScriptData(const CScriptDataView& script, size_t size)
{
    std::string out;
    const uint8_t* base = script.GetData();
    Add(out, "QSC version %u, script data %zu bytes\n", base[3], size);
    CPrinter printer(out, base);
    // There is no level count to go by: the walk ends at the first record that IsLevel turns down.
    for (const uint8_t* record = script.GetFirstLevel(); script.IsLevel(record); record = script.GetNextLevel(record))
    {
        const CScriptLevelView level(record);
        Add(out, "@%td level %s scenes %u blocks %u size %u\n", record - base, Quoted(level.GetId()).c_str(),
            level.GetSceneCount(), level.GetBlockCount(), level.GetSize());
        CSceneScriptView scene = level.GetFirstScene();
        for (uint32_t s = 0; s < level.GetSceneCount(); ++s, scene = scene.GetNext())
        {
            Add(out, "  @%td scene guid 0x%016" PRIX64 " size %u\n", scene.GetRecord() - base, scene.GetGuid(),
                scene.GetSize());
            // Every block kind gets its line, also with 0 blocks. The offset after "at" counts
            // from the scene record, unlike those after an "@".
            for (uint32_t kind = 0; kind < kBlockKindCount; ++kind)
            {
                const uint32_t count = scene.GetBlockCount(kind);
                CBlockView block = scene.GetFirstBlock(kind);
                Add(out, "    %s blocks %u at %td\n", GetBlockLayout(kind).name, count,
                    block.GetRecord() - scene.GetRecord());
                for (uint32_t i = 0; i < count; ++i, block = block.GetNext())
                    printer.Block(block);
            }
        }
    }
    return out;
}
} // namespace qe::tools

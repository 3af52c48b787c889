/*
 * Turns command records into command objects through one shared registry. Groups are recognised by
 * the record's kind and make their own children by calling back into the same registry; other
 * records are looked up by name.
 */
#include "qe/scripts/command_factory.h"

#include <memory>

#include "core/diag/message_box.h"

namespace qe::scripts
{
namespace
{
std::unique_ptr<CCommandFactory>& Instance()
{
    static std::unique_ptr<CCommandFactory> instance;
    return instance;
}
} // namespace

CCommandFactory::CCommandFactory()
{
    RegisterBuiltinCommands(*this);
}

void CCommandFactory::Register(const LevelText& name, CommandCreator creator)
{
    m_Creators[name] = std::move(creator);
}

CommandPtr CCommandFactory::Create(const CCommandView& record, CScene* scene, void* scriptContext) const
{
    switch (record.GetKind())
    {
    case kCommandParallel:
        return std::make_unique<CParallelCommand>(record, scene, scriptContext);
    case kCommandSequence:
        return std::make_unique<CSequenceCommand>(record, scene, scriptContext);
    default:
        break;
    }
    const LevelText name(record.GetName().c_str());
    const auto it = m_Creators.find(name);
    // An empty creator is treated like a missing name, because calling an empty std::function
    // throws.
    if (it == m_Creators.end() || !it->second)
    {
        lk::diag::ShowMessage(1, "Error", "Command is not registered: '%s'", name.c_str());
        return nullptr;
    }
    return it->second(record, scene, scriptContext);
}

CCommandFactory* GetCommandFactory()
{
    // A reference to the holder itself, so that the assignment below fills the shared instance.
    std::unique_ptr<CCommandFactory>& instance = Instance();
    if (!instance)
        instance = std::make_unique<CCommandFactory>();
    return instance.get();
}

void ResetCommandFactory()
{
    // Destroys the previous registry, so pointers obtained earlier from GetCommandFactory must not
    // be used afterwards.
    Instance() = std::make_unique<CCommandFactory>();
}
} // namespace qe::scripts

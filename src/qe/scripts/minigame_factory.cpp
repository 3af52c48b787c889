/*
 * Keeps one process-wide table from names to creator functions and runs a creator on request,
 * handing the new minigame its block before starting it.
 */
#include "qe/scripts/minigame_factory.h"

#include <memory>

#include "core/diag/message_box.h"
#include "qe/minigame_base.h"

namespace qe::scripts
{
namespace
{
std::unique_ptr<CMinigameFactory>& Instance()
{
    static std::unique_ptr<CMinigameFactory> instance;
    return instance;
}
} // namespace

void CMinigameFactory::Register(const LevelText& name, MinigameCreator creator)
{
    m_Creators[name] = std::move(creator);
}

void CMinigameFactory::SetCreatedCallback(MinigameCreatedCallback callback, void* context)
{
    m_Callback = callback;
    m_CallbackContext = context;
}

CMinigameBase* CMinigameFactory::Create(CMinigameBlock* block, const LevelText& name) const
{
    const auto it = m_Creators.find(name);
    // An empty creator counts as not registered, since calling it would throw.
    if (it == m_Creators.end() || !it->second)
    {
        lk::diag::ShowMessage(1, "Error", "Minigame is not registered: '%s'", name.c_str());
        return nullptr;
    }
    CMinigameBase* minigame = it->second(name);
    if (!minigame)
        return nullptr;
    // The block is set before Start, so the minigame can already reach it there.
    minigame->SetBlock(block);
    minigame->Start();
    if (m_Callback)
        m_Callback(name, minigame, m_CallbackContext);
    return minigame;
}

CMinigameFactory* GetMinigameFactory()
{
    std::unique_ptr<CMinigameFactory>& instance = Instance();
    if (!instance)
        instance = std::make_unique<CMinigameFactory>();
    return instance.get();
}

void ResetMinigameFactory()
{
    // Destroys the old registry with its creators and callback; pointers from earlier
    // GetMinigameFactory calls become invalid.
    Instance() = std::make_unique<CMinigameFactory>();
}
} // namespace qe::scripts

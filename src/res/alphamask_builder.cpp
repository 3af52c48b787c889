/*
 * Keeps one program-wide pointer to a builder it does not own, so whoever registers one must clear
 * it before destroying it.
 */
#include "res/alphamask_builder.h"

namespace lk::res
{
namespace
{
IAlphamaskBuilder* g_Builder = nullptr;
} // namespace

IAlphamaskBuilder* GetAlphamaskBuilder()
{
    return g_Builder;
}

void SetAlphamaskBuilder(IAlphamaskBuilder* builder)
{
    g_Builder = builder;
}

void ClearAlphamaskBuilder(IAlphamaskBuilder* builder)
{
    if (g_Builder == builder)
        g_Builder = nullptr;
}
} // namespace lk::res

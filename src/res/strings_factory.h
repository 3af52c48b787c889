#pragma once
// Localised strings by numeric id, and the expansion of "$id" references inside texts.
#include <cstdint>
#include <memory>
#include <string>

#include "res/resource_factory.h"

namespace lk::res
{
// A source of strings asked before the factory's own tables (the game installs one).
class IExtStringsSource
{
public:
    virtual ~IExtStringsSource() = default;
    // The text of the id, or null when the source has none; valid while the source is installed.
    virtual const char16_t* GetString(int32_t id) = 0;
};

class CStringsFactory : public CEmptyResourceFactory, public CFactorySingleton<CStringsFactory>
{
public:
    CStringsFactory();

    // Never null: id 0 is "$", then the external source, then the factory's tables, else a not-found text.
    const char16_t* GetString(int32_t id);
    void SetExtStringsSource(std::shared_ptr<IExtStringsSource> source);

    // A '$' followed by digits becomes the string of that id; "$$" becomes one '$'.
    std::u16string ExpandStringReferences(const std::u16string& text);
    std::u16string ExpandStringReferences(const std::string& text);
    std::u16string ExpandStringReferences(const char* text);

private:
    std::shared_ptr<IExtStringsSource> m_ExtSource;
    std::u16string m_NotFound;
};
} // namespace lk::res

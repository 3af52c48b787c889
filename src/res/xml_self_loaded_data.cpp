/*
 * Routes the events of one XML parse to handler objects through two stacks. LoadXml seeds or
 * searches for the root; a start event then asks the top handler who takes the child, attributes
 * go to the top handler, and an end event pops what the start pushed. The marker stack lets
 * skipped elements nest without touching the handlers. Both stacks live in LoadXml's frame, so a
 * handler object has to outlive only the call.
 */
#include "res/xml_self_loaded_data.h"

#include <cstring>
#include <vector>

namespace lk::res
{
namespace
{
// The two stacks of one parse: handler records, and one byte per open element (1 handled, 0 skipped).
struct Dispatch
{
    lk::String<char, 88> rootName;
    CXmlSelfLoadedData* self = nullptr;
    std::vector<XmlHandlerRecord> handlers;
    std::vector<uint8_t> active;
};

bool NameEquals(const lk::misc::XmlLevel& level, const lk::String<char, 88>& name)
{
    return level.nameLength == name.Length() && std::memcmp(level.name, name.c_str(), name.Length()) == 0;
}

bool OnElementStart(void* user, lk::misc::XmlLevel* levels, uint32_t depth)
{
    auto* d = static_cast<Dispatch*>(user);
    if (d->handlers.empty())
    {
        // Tested whenever no handler is open, so the wanted element may lie at any depth, and a
        // later one of the same name is taken as well.
        const bool isRoot = NameEquals(levels[depth], d->rootName);
        if (isRoot)
            d->handlers.push_back({d->self, d->rootName});
        d->active.push_back(isRoot ? 1 : 0);
        return true;
    }
    if (d->active.empty())
        return false;
    if (d->active.back() == 0)
    {
        // Descendants of a skipped element are skipped without asking the handler, which sees only
        // direct children of its element.
        d->active.push_back(0);
        return true;
    }
    CXmlSelfLoadedData* handler = nullptr;
    lk::String<char, 88> handlerName;
    if (!d->handlers.back().handler->OnChildElement(levels, depth, handler, handlerName))
        return false;
    if (handler)
        d->handlers.push_back({handler, handlerName});
    d->active.push_back(handler ? 1 : 0);
    return true;
}

bool OnAttributeEvent(void* user, lk::misc::XmlLevel* levels, uint32_t depth, const lk::misc::XmlSpan& name,
                      const lk::misc::XmlSpan& value, bool utf8)
{
    auto* d = static_cast<Dispatch*>(user);
    if (d->handlers.empty())
        return true;
    if (d->active.empty())
        return false;
    if (d->active.back() == 0)
        return true;
    return d->handlers.back().handler->OnAttribute(levels, depth, name, value, utf8);
}

bool OnElementEndEvent(void* user, lk::misc::XmlLevel* levels, uint32_t depth)
{
    auto* d = static_cast<Dispatch*>(user);
    if (d->handlers.empty())
        return true;
    // Another name means a skipped element ended, so only its marker goes and the handler stays.
    if (!NameEquals(levels[depth], d->handlers.back().name))
    {
        if (!d->active.empty())
            d->active.pop_back();
        return true;
    }
    if (d->active.empty())
        return false;
    bool result = true;
    // A skipped child can share its parent's name: for a "res" inside a handled "res" the markers
    // are 1, 0. The inner end removes the 0 and leaves the handler for the outer end.
    if (d->active.back() == 1)
    {
        // A copy, because the record is popped before the parent's OnChildEnd receives it. The
        // parent's result then replaces the child's.
        const XmlHandlerRecord ended = d->handlers.back();
        result = ended.handler->OnElementEnd();
        d->handlers.pop_back();
        if (!d->handlers.empty())
            result = d->handlers.back().handler->OnChildEnd(ended);
    }
    d->active.pop_back();
    return result;
}
} // namespace

bool CXmlSelfLoadedData::OnChildElement(lk::misc::XmlLevel*, uint32_t, CXmlSelfLoadedData*&, lk::String<char, 88>&)
{
    return true;
}

bool CXmlSelfLoadedData::OnAttribute(lk::misc::XmlLevel*, uint32_t, const lk::misc::XmlSpan&, const lk::misc::XmlSpan&,
                                     bool)
{
    return true;
}

bool CXmlSelfLoadedData::OnElementEnd()
{
    return true;
}

bool CXmlSelfLoadedData::OnChildEnd(const XmlHandlerRecord&)
{
    return true;
}

Result CXmlSelfLoadedData::LoadXml(const lk::String<char, 88>& rootName, const lk::fs::FileData* text)
{
    if (!text || !text->data || text->size == 0)
        return kBadData;
    Dispatch dispatch;
    dispatch.rootName = rootName;
    dispatch.self = this;
    if (rootName.IsEmpty())
    {
        // This record has an empty name, which no named element's end matches, so the object stays
        // at the bottom of the stack for the whole parse and gets no OnElementEnd for it.
        dispatch.handlers.push_back({this, rootName});
        dispatch.active.push_back(1);
    }
    const bool parsed = lk::misc::ParseXml(reinterpret_cast<const char*>(text->data), text->size, &dispatch,
                                           OnElementStart, OnAttributeEvent, nullptr, OnElementEndEvent, nullptr);
    return parsed ? kOk : kBadData;
}

} // namespace lk::res

#pragma once
// The JSON library the state files' text was first made with (jsoncpp), as the reference the styled writer is
// compared with: a tree's values built into its document and styled by its writer, and its documents replayed into
// a sink.
#include <string>
#include <vector>

#include <json/reader.h>
#include <json/value.h>
#include <json/writer.h>

#include "gamestate/json_text.h"
#include "gamestate/savable.h"

namespace lk::test
{
// Builds the library's document of the values it is given.
class CJsonCppBuilder final : public gamestate::IJsonSink
{
public:
    void Null() override { Put(Json::Value()); }
    void Bool(bool value) override { Put(Json::Value(value)); }
    void Int(int64_t value) override { Put(Json::Value(static_cast<Json::Int64>(value))); }
    void Uint(uint64_t value) override { Put(Json::Value(static_cast<Json::UInt64>(value))); }
    void Double(double value) override { Put(Json::Value(value)); }
    void String(std::string_view text) override { Put(Json::Value(text.data(), text.data() + text.size())); }
    void StartObject() override { m_Stack.push_back(&Put(Json::Value(Json::objectValue))); }
    void Key(std::string_view name) override { m_Key.assign(name); }
    void EndObject() override { m_Stack.pop_back(); }
    void StartArray() override { m_Stack.push_back(&Put(Json::Value(Json::arrayValue))); }
    void EndArray() override { m_Stack.pop_back(); }

    const Json::Value& GetDocument() const { return m_Document; }

private:
    Json::Value& Put(Json::Value value)
    {
        if (m_Stack.empty())
            return m_Document = std::move(value);
        Json::Value& parent = *m_Stack.back();
        if (parent.isArray())
            return parent.append(std::move(value));
        return parent[m_Key] = std::move(value);
    }

    Json::Value m_Document;
    std::vector<Json::Value*> m_Stack;
    std::string m_Key;
};

inline std::string ReferenceStyled(const Json::Value& document)
{
    return Json::StyledWriter().write(document);
}

// The library's styled text of the node's value.
inline std::string ReferenceText(const gamestate::ISavable& node)
{
    CJsonCppBuilder builder;
    node.Save(builder);
    return ReferenceStyled(builder.GetDocument());
}

// The library's document of a text (comments are not kept); false when it does not parse.
inline bool ReferenceParse(const std::string& text, Json::Value& document)
{
    Json::Reader reader;
    try
    {
        return reader.parse(text.data(), text.data() + text.size(), document, false);
    }
    catch (const std::exception&)
    {
        return false;
    }
}

// The same, null when it does not parse.
inline Json::Value ReferenceParse(const std::string& text)
{
    Json::Value document;
    return ReferenceParse(text, document) ? document : Json::Value();
}

// The document's values into the sink, members in the library's order.
inline void Replay(const Json::Value& value, gamestate::IJsonSink& sink)
{
    switch (value.type())
    {
    case Json::nullValue:
        sink.Null();
        return;
    case Json::intValue:
        sink.Int(value.asInt64());
        return;
    case Json::uintValue:
        sink.Uint(value.asUInt64());
        return;
    case Json::realValue:
        sink.Double(value.asDouble());
        return;
    case Json::stringValue: {
        const char* begin = nullptr;
        const char* end = nullptr;
        value.getString(&begin, &end);
        sink.String(std::string_view(begin, static_cast<size_t>(end - begin)));
        return;
    }
    case Json::booleanValue:
        sink.Bool(value.asBool());
        return;
    case Json::arrayValue:
        sink.StartArray();
        for (const Json::Value& item : value)
            Replay(item, sink);
        sink.EndArray();
        return;
    case Json::objectValue:
        sink.StartObject();
        for (const std::string& name : value.getMemberNames())
        {
            sink.Key(name);
            Replay(value[name], sink);
        }
        sink.EndObject();
        return;
    }
}

// The styled writer's text of a document of the library.
inline std::string OurStyled(const Json::Value& document)
{
    gamestate::CStyledWriter writer;
    Replay(document, writer);
    return writer.Finish();
}
} // namespace lk::test

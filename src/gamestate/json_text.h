#pragma once
// The JSON text of saved trees, without a document in between: a tree saves itself as a stream of values into a
// sink (the styled writer makes the file's text of them in one pass), and a reader hands the values of a text to
// load targets as it parses them (RapidJSON's reader). The text is the JSON library's styled form, byte for byte:
// members in byte order of their names at three spaces an indent, "name" : value, short arrays of plain values on
// one line.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace gamestate
{
// One value as a reader hands it over: a scalar whole, or the start of an object or array.
struct JsonValue
{
    enum Kind : uint8_t
    {
        kNull,
        kBool,
        kInt,  // m_Int
        kUint, // m_Uint, above the largest 64-bit signed integer
        kDouble,
        kString, // m_Text: the bytes, escapes resolved
        kObject,
        kArray,
    };
    Kind m_Kind = kNull;
    bool m_Bool = false;
    int64_t m_Int = 0;
    uint64_t m_Uint = 0;
    double m_Double = 0.0;
    std::string_view m_Text;

    bool IsNumber() const { return m_Kind == kInt || m_Kind == kUint || m_Kind == kDouble; }
    // A number or boolean as a double.
    double AsDouble() const;
};

// Receives the values of one JSON text in order: a member's name comes before its value.
class IJsonSink
{
public:
    virtual void Null() = 0;
    virtual void Bool(bool value) = 0;
    virtual void Int(int64_t value) = 0;
    virtual void Uint(uint64_t value) = 0;
    virtual void Double(double value) = 0;
    virtual void String(std::string_view text) = 0;
    virtual void StartObject() = 0;
    virtual void Key(std::string_view name) = 0;
    virtual void EndObject() = 0;
    virtual void StartArray() = 0;
    virtual void EndArray() = 0;

protected:
    ~IJsonSink() = default;
};

// The JSON library's styled text (Json::StyledWriter) of the values it is given, made as they come: an array is
// held back only while it may still fit on one line (at most 24 plain values, shorter than 74 characters).
// Object members must come in the order the text should list them.
class CStyledWriter final : public IJsonSink
{
public:
    explicit CStyledWriter(size_t expectedSize = 0);

    void Null() override;
    void Bool(bool value) override;
    void Int(int64_t value) override;
    void Uint(uint64_t value) override;
    void Double(double value) override;
    void String(std::string_view text) override;
    void StartObject() override;
    void Key(std::string_view name) override;
    void EndObject() override;
    void StartArray() override;
    void EndArray() override;

    // With a drain, the text leaves in pieces as it is made, and the writer holds only the last few kilobytes.
    using Drain = void (*)(void* context, const char* text, size_t size);
    void SetDrain(Drain drain, void* context);

    // While marks are kept, where each new line's indent starts goes into them (positions in the text).
    void KeepLineMarks(std::vector<uint32_t>* marks) { m_Marks = marks; }

    // The text so far (without a drain); whole after the last value's end.
    std::string_view View() const { return std::string_view(m_Out.data(), m_Size); }
    size_t Size() const { return m_Size; }
    // The whole text, with the line end the styled writer closes with (with a drain, the rest of it drained and
    // nothing returned); the writer is empty after.
    std::string Finish();

private:
    enum Kind : uint8_t
    {
        kObjectOpening, // nothing written: "{}" while no member comes
        kObject,
        kArrayOpening, // nothing written: "[]" while no item comes
        kArrayLine,    // items gathered in m_Line while the array may stay on one line
        kArrayLines,   // one item a line
    };
    struct Frame
    {
        Kind m_Kind;
        uint32_t m_Count;
    };

    // Room for `count` more bytes at the end of the text.
    char* Grow(size_t count)
    {
        if (m_Size + count > m_Out.size() || (m_Drain && m_Size > kDrainPiece))
            MakeRoom(count);
        char* at = m_Out.data() + m_Size;
        m_Size += count;
        return at;
    }
    void MakeRoom(size_t count);
    void Append(const char* text, size_t count);
    void Append(std::string_view text) { Append(text.data(), text.size()); }
    // The styled writer's indentation: nothing after a space (a member's " : "), else a new line and the indent.
    void WriteIndent();
    // A comma when asked, the indentation, then `count` bytes of room for what follows on the line.
    char* IndentedRoom(bool comma, size_t count);
    // A whole value's text where the next value goes.
    void PutValue(const char* text, size_t count);
    // The top frame gets its first member or item: its parent makes room for it and an object writes its "{".
    void Open();
    // The array of the frame leaves its line: "[" and one gathered item a line.
    void ToLines(Frame& frame, size_t index);
    // Makes room in a parent of one item a line for a container's opening bracket.
    void OpenIn(size_t parentIndex);
    void Quote(std::string_view text, std::string& into);

    void DrainOut();
    // A drained writer sends its text on in pieces of about this size.
    static constexpr size_t kDrainPiece = 1 << 15;

    std::string m_Out;
    size_t m_Size = 0;
    Drain m_Drain = nullptr;
    std::vector<uint32_t>* m_Marks = nullptr;
    void* m_DrainContext = nullptr;
    size_t m_Level = 0;
    std::vector<Frame> m_Frames;
    // The gathered one-line array ("[ a, b") and where each item starts in it.
    std::string m_Line;
    std::vector<uint32_t> m_LineStarts;
    std::string m_Scratch;
};

// The text of a string value or name as the styled writer quotes it: escapes for '"', '\\' and control
// characters, \uXXXX for every character beyond ASCII (read as UTF-8; a malformed sequence is U+FFFD).
void AppendQuoted(std::string_view text, std::string& into);

enum class LoadStep : uint8_t
{
    kWrongType, // the value is of the wrong type for the target; what follows of it is skipped
    kDone,      // the value is taken whole; what follows of it (an object's members, an array's items) is skipped
    kContents,  // the target takes the object's members (Member) or the array's items (Item) until End
};

// What receives a value as a text is read.
class ILoadTarget
{
public:
    virtual LoadStep Begin(const JsonValue& value) = 0;
    // The target of the member's value, or null when the member is skipped.
    virtual ILoadTarget* Member(std::string_view name) = 0;
    // The target of the next item, or null when it is skipped.
    virtual ILoadTarget* Item() = 0;
    virtual void End() = 0;

protected:
    ~ILoadTarget() = default;
};

// How deep a text may nest objects and arrays; deeper texts are refused as no JSON.
constexpr size_t kMaxJsonDepth = 1000;

// Parses the text with RapidJSON (comments allowed, anything after the first value ignored) and hands its values
// to the sink as they come. False for a text that is no JSON, with the reader's message and offset in `error`;
// the sink has then seen the values before the fault.
bool ParseJson(std::string_view text, IJsonSink& sink, std::string* error = nullptr);

// Hands the values of a text, or of another tree's save, to a load target.
class CLoadDriver final : public IJsonSink
{
public:
    explicit CLoadDriver(ILoadTarget& target) : m_Root(&target) {}

    void Null() override;
    void Bool(bool value) override;
    void Int(int64_t value) override;
    void Uint(uint64_t value) override;
    void Double(double value) override;
    void String(std::string_view text) override;
    void StartObject() override;
    void Key(std::string_view name) override;
    void EndObject() override;
    void StartArray() override;
    void EndArray() override;

    // What the target answered to the first value.
    LoadStep GetResult() const { return m_Result; }

private:
    struct Frame
    {
        ILoadTarget* m_Target; // null: the contents are skipped
        bool m_Array;
    };
    ILoadTarget* NextTarget();
    void Scalar(const JsonValue& value);
    void Start(JsonValue::Kind kind);
    void Finish();

    ILoadTarget* m_Root;
    ILoadTarget* m_Member = nullptr;
    LoadStep m_Result = LoadStep::kWrongType;
    std::vector<Frame> m_Frames;
};

// Loads the target from a JSON text; false when the text is no JSON (logged) or its value is of the wrong type for
// the target.
bool LoadText(ILoadTarget& target, std::string_view text);
} // namespace gamestate

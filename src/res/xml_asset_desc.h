#pragma once
// Asset descriptions: id, type (which selects the factory), up to two data files, the collection or package
// they came from, and each kind's settings. A description is filled from the asset's XML file, which holds one
// variant per resource profile; only the variant of the requested profile is taken.
#include <cstdint>
#include <memory>
#include <vector>

#include "core/fs/path.h"
#include "res/xml_self_loaded_data.h"

namespace lk::res
{
class CXmlAssetDesc : public CXmlSelfLoadedData
{
public:
    // Size of the base record that packed packages store; every kind's record begins with it.
    static constexpr uint32_t kBaseImageSize = 504;

    enum : uint32_t
    {
        kFlagComplete = 1, // the requested variant was found
        kFlagInRequestedVariant = 2,
        kFlagInOtherVariant = 4,
    };

    CXmlAssetDesc() = default;
    CXmlAssetDesc(const lk::String<char, 88>& type, const lk::String<char, 88>& id,
                  const lk::String<char, 88>& requestedProfile);
    // Copies every field but the owned flag, which stays as constructed.
    CXmlAssetDesc(const CXmlAssetDesc& other);
    CXmlAssetDesc& operator=(const CXmlAssetDesc& other);
    // A description inside a package (owned 0) must not be destroyed: that is logged.
    ~CXmlAssetDesc() override;

    bool OnChildElement(lk::misc::XmlLevel* levels, uint32_t depth, CXmlSelfLoadedData*& handler,
                        lk::String<char, 88>& handlerName) override;
    bool OnAttribute(lk::misc::XmlLevel* levels, uint32_t depth, const lk::misc::XmlSpan& name,
                     const lk::misc::XmlSpan& value, bool utf8) override;
    bool OnElementEnd() override;

    // The kind's whole stored record (the base record first); returns its size.
    virtual uint32_t GetBinaryImage(std::vector<uint8_t>& image) const = 0;
    // Fills the description from a stored record of the kind; false when the record is short or malformed.
    [[nodiscard]] virtual bool ReadBinaryImage(const uint8_t* image, size_t size) = 0;
    // The kind's attributes of the requested variant; the base accepts and ignores them.
    virtual bool OnDescAttribute(lk::misc::XmlLevel* levels, uint32_t depth, const lk::misc::XmlSpan& name,
                                 const lk::misc::XmlSpan& value, bool utf8);
    // The kind's child elements of the requested variant; the base skips them.
    virtual bool OnDescChildElement(lk::misc::XmlLevel* levels, uint32_t depth, CXmlSelfLoadedData*& handler,
                                    lk::String<char, 88>& handlerName);
    // The requested variant ended.
    virtual bool OnDescLoaded();
    virtual void ResetFiles();
    // The kind's own settings equal the other's.
    virtual bool IsEqual(const CXmlAssetDesc& other) const = 0;

    bool IsOwned() const { return m_Owned != 0; }
    bool IsComplete() const { return (m_Flags & kFlagComplete) != 0; }
    uint32_t GetFlags() const { return m_Flags; }
    const lk::String<char, 88>* GetRequestedProfile() const { return m_RequestedProfile.get(); }
    void SetRequestedProfile(const lk::String<char, 88>& profile);
    void FreeRequestedProfile();
    // The type up to its first '.', or the whole type.
    lk::String<char, 88> GetTypeBase() const;
    // False only when both are owned, with equal ids and types, and the kinds' settings are equal.
    [[nodiscard]] bool Differs(const CXmlAssetDesc& other) const;
    // Bracket the writing of the description's record into a package.
    void BeginImage();
    void EndImage();

    const lk::String<char, 88>& GetId() const { return m_Id; }
    void SetId(const lk::String<char, 88>& id) { m_Id = id; }
    const lk::String<char, 88>& GetType() const { return m_Type; }
    const lk::String<char, 88>& GetFile0() const { return m_File0; }
    const lk::String<char, 88>& GetFile1() const { return m_File1; }
    void SetFile0(const lk::String<char, 88>& name) { m_File0 = name; }
    void SetFile1(const lk::String<char, 88>& name) { m_File1 = name; }
    const lk::String<char, 88>& GetCollection() const { return m_Collection; }
    void SetCollection(const lk::String<char, 88>& collection) { m_Collection = collection; }

protected:
    // The base record at the start of image (kBaseImageSize bytes); the interface and profile slots are
    // written as zero.
    void WriteBaseImage(uint8_t* image) const;
    // Reads the base record; false when it is short or a String in it is malformed. No requested profile.
    [[nodiscard]] bool ReadBaseImage(const uint8_t* image, size_t size);

private:
    lk::String<char, 88> m_Id;
    lk::String<char, 88> m_Type;
    lk::String<char, 88> m_File0;
    lk::String<char, 88> m_File1;
    lk::String<char, 88> m_Collection;
    std::unique_ptr<lk::String<char, 88>> m_RequestedProfile;
    uint32_t m_Flags = 0;
    uint32_t m_Owned = 1;
};

// Deletes an owned description and returns true; a null or package-owned one is left alone (false).
bool ReleaseAssetDesc(CXmlAssetDesc* desc);

// Fills a description from its asset XML: the root must be named after the description's type (its base),
// and the "profile" element of the requested profile gives the variant.
class CXmlAssetLoader : public CXmlSelfLoadedData
{
public:
    // 0x80000002 without a description; 0x80000004 when the parse failed or the variant was not found.
    [[nodiscard]] Result Load(const lk::fs::FileData* text, CXmlAssetDesc* desc);

    bool OnChildElement(lk::misc::XmlLevel* levels, uint32_t depth, CXmlSelfLoadedData*& handler,
                        lk::String<char, 88>& handlerName) override;
    bool OnAttribute(lk::misc::XmlLevel* levels, uint32_t depth, const lk::misc::XmlSpan& name,
                     const lk::misc::XmlSpan& value, bool utf8) override;
    bool OnElementEnd() override;
    bool OnChildEnd(const XmlHandlerRecord& child) override;

private:
    CXmlAssetDesc* m_Desc = nullptr;
    uint8_t m_InsideRoot = 0;
};

// Binary dumps are pre-digested data files written for packaging; their names begin with "_b_".
// An empty String (logged) when the prefixed name does not fit.
lk::String<char, 88> MakeBindumpName(const lk::String<char, 88>& name);
lk::fs::CPath MakeBindumpFileName(const std::u16string& name);
bool IsBindumpName(const lk::String<char, 88>& name);
bool IsBindumpPath(const lk::fs::CPath& path);
} // namespace lk::res

#pragma once
// Factory of shaders: shader assets, custom shaders that effects build from sources, and the two default
// shaders ordinary drawing uses; all in one list with shared ownership, found by name.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "graphics/shader.h"
#include "res/resource_factory.h"
#include "res/xml_asset_desc.h"

namespace lk::res
{
// A shader asset: the two program files (the base's files 0 and 1) and the entry points and profiles.
class CShaderAssetDesc : public CXmlAssetDesc
{
public:
    static constexpr uint32_t kImageSize = 888;
    static constexpr uint32_t kOffsetVertexEntry = 504;
    static constexpr uint32_t kOffsetVertexProfile = 600;
    static constexpr uint32_t kOffsetFragmentEntry = 696;
    static constexpr uint32_t kOffsetFragmentProfile = 792;

    using CXmlAssetDesc::CXmlAssetDesc;

    uint32_t GetBinaryImage(std::vector<uint8_t>& image) const override;
    [[nodiscard]] bool ReadBinaryImage(const uint8_t* image, size_t size) override;
    bool OnDescAttribute(lk::misc::XmlLevel* levels, uint32_t depth, const lk::misc::XmlSpan& name,
                         const lk::misc::XmlSpan& value, bool utf8) override;
    void ResetFiles() override;
    bool IsEqual(const CXmlAssetDesc& other) const override;

    lk::String<char, 88> m_VertexEntry;
    lk::String<char, 88> m_VertexProfile;
    lk::String<char, 88> m_FragmentEntry;
    lk::String<char, 88> m_FragmentProfile;
};

class CShadersFactory : public CResourceFactory, public CFactorySingleton<CShadersFactory>
{
public:
    using ShaderPtr = std::shared_ptr<lk::graphics::CShader>;
    using ShaderRef = std::weak_ptr<lk::graphics::CShader>;

    CShadersFactory();
    ~CShadersFactory() override;

    [[nodiscard]] Result CollectDependencies(std::vector<lk::String<char, 88>>& outIds, const lk::String<char, 88>& name) override;
    Result OnNewResource(CXmlAssetDesc* desc, std::unique_ptr<AssetData> data) override;
    bool IsLoaded(const lk::String<char, 88>& name) override;
    CXmlAssetDesc* CreateAssetDesc(const lk::String<char, 88>& id, const lk::String<char, 88>& profile,
                                   const lk::String<char, 88>& type) override;
    [[nodiscard]] Result ReleaseResource(const lk::String<char, 88>& name) override;
    void ReleaseAllResources() override;

    // A shader of the list, else the asset of that id loaded through the resource manager; empty otherwise.
    ShaderRef FindShader(const lk::String<char, 88>& name);
    // The shader of that name, else a new custom shader compiled from the sources.
    ShaderRef GetOrCreateShader(const lk::String<char, 88>& name, const lk::graphics::ShaderSource& source);
    ShaderRef FindOrAddShader(const lk::String<char, 88>& name);
    // Texture times vertex colour.
    ShaderPtr GetTexturedShader();
    // Vertex colour alone.
    ShaderPtr GetSimpleShader();
    // forgetOnly: the device is about to be created or reset and keeps its programs, only the constants they
    // hold are gone; otherwise the device is released and every shader lets go of its programs.
    void ResetDeviceObjects(bool forgetOnly);
    void RemoveCustomShader(const lk::String<char, 88>& name);
    void RemoveCustomShaderRef(const ShaderPtr& shader);

    const std::vector<ShaderPtr>& GetShaders() const { return m_Shaders; }

    // Called by ReleaseAllResources so the renderer lets go of the shaders it holds; the renderer sets it and
    // clears it (only its own) when it goes.
    static void SetForgetDeviceState(const void* owner, std::function<void()> forget);
    static void ClearForgetDeviceState(const void* owner);

private:
    ShaderPtr Find(const lk::String<char, 88>& name) const;
    ShaderPtr MakeDefault(ShaderPtr& slot, const lk::String<char, 88>& name, const lk::graphics::ShaderSource& source);

    std::vector<ShaderPtr> m_Shaders;
    ShaderPtr m_TexturedDefault;
    ShaderPtr m_SimpleDefault;
};
} // namespace lk::res

namespace lk::graphics
{
// The default shaders' programs (GLSL; the device's built-in vertex program feeds them).
const ShaderSource& GetDefaultTexturedSource();
const ShaderSource& GetDefaultSimpleSource();
} // namespace lk::graphics

/*
 * Reads and writes shader asset descriptions, and keeps the shaders that drawing uses in one list
 * searched by name. OnNewResource builds a shader from the files of a loaded asset, while
 * GetOrCreateShader and MakeDefault build theirs from source texts in memory. A lookup tries the
 * list first and then asks the resource manager to load an asset of that name, after which the
 * list is searched again. The lookups by name hand out weak references, so the share held by the
 * list keeps a shader alive. ReleaseAllResources drops the shares held here and then runs the
 * registered callback, so that the renderer drops its own.
 */
#include "graphics/shaders_factory.h"

#include <algorithm>

#include "core/diag/log.h"
#include "core/io/xml_strings.h"
#include "core/system/engine_constants.h"
#include "graphics/d3d9_device.h"
#include "res/resource_manager.h"

namespace lk::graphics
{
// The record is static and its texts are literals, so the returned reference stays good for the
// whole run and MakeDefault can load from it a second time.
const ShaderSource& GetDefaultTexturedSource()
{
    static const ShaderSource source{"", R"(#version 330 core
uniform sampler2D sam0;
in vec2 tex;
in vec4 vColor;
out vec4 fragColor;
void main()
{
    fragColor = texture(sam0, tex) * vColor;
}
)", "", "", "main", "ps_2_0"};
    return source;
}

const ShaderSource& GetDefaultSimpleSource()
{
    static const ShaderSource source{"", R"(#version 330 core
in vec4 vColor;
out vec4 fragColor;
void main()
{
    fragColor = vColor;
}
)", "", "", "main", "ps_2_0"};
    return source;
}
} // namespace lk::graphics

namespace lk::res
{
using lk::graphics::CD3D9Shader;
using lk::graphics::CShader;

namespace
{
// A static inside the function is built on the first call, so registering a callback does not
// depend on the order in which globals are constructed.
std::function<void()>& ForgetDeviceState()
{
    static std::function<void()> forget;
    return forget;
}

// Serves purely as an identity: the pointer is compared in ClearForgetDeviceState and nothing is
// read through it.
const void*& ForgetDeviceStateOwner()
{
    static const void* owner = nullptr;
    return owner;
}

std::string ToText(const lk::String<char, 88>& s)
{
    return std::string(s.c_str());
}
} // namespace

// The image is zeroed first, so bytes that no writer touches are the same in each image. The base
// part goes to the front, then four strings go into slots 96 bytes apart: 504, 600, 696 and 792,
// the last slot ending at 888, which is kImageSize.
uint32_t CShaderAssetDesc::GetBinaryImage(std::vector<uint8_t>& image) const
{
    image.assign(kImageSize, 0);
    WriteBaseImage(image.data());
    m_VertexEntry.WriteTo(image.data() + kOffsetVertexEntry);
    m_VertexProfile.WriteTo(image.data() + kOffsetVertexProfile);
    m_FragmentEntry.WriteTo(image.data() + kOffsetFragmentEntry);
    m_FragmentProfile.WriteTo(image.data() + kOffsetFragmentProfile);
    return kImageSize;
}

// The size is tested before anything is read, and the chain stops at the first part that fails.
// Fields read before that point keep their new values, so after false the description is only
// partly filled.
bool CShaderAssetDesc::ReadBinaryImage(const uint8_t* image, size_t size)
{
    const size_t kString = lk::String<char, 88>::kByteSize;
    return size >= kImageSize && ReadBaseImage(image, size) &&
           m_VertexEntry.ReadFrom(image + kOffsetVertexEntry, kString) &&
           m_VertexProfile.ReadFrom(image + kOffsetVertexProfile, kString) &&
           m_FragmentEntry.ReadFrom(image + kOffsetFragmentEntry, kString) &&
           m_FragmentProfile.ReadFrom(image + kOffsetFragmentProfile, kString);
}

// Unknown attribute names are passed over and still return true, so extra attributes in a
// description do not stop the parsing. The two source names go into the base's files 0 and 1, the
// order in which OnNewResource expects the loaded data.
bool CShaderAssetDesc::OnDescAttribute(lk::misc::XmlLevel*, uint32_t, const lk::misc::XmlSpan& name,
                                       const lk::misc::XmlSpan& value, bool)
{
    if (SpanEquals(name, "vertex_src"))
        SetFile0(AttributeToString(value));
    else if (SpanEquals(name, "fragment_src"))
        SetFile1(AttributeToString(value));
    else if (SpanEquals(name, "vertex_entry"))
        m_VertexEntry = AttributeToString(value);
    else if (SpanEquals(name, "vertex_version"))
        m_VertexProfile = AttributeToString(value);
    else if (SpanEquals(name, "fragment_entry"))
        m_FragmentEntry = AttributeToString(value);
    else if (SpanEquals(name, "fragment_version"))
        m_FragmentProfile = AttributeToString(value);
    return true;
}

void CShaderAssetDesc::ResetFiles()
{
    m_VertexEntry = lk::String<char, 88>();
    m_VertexProfile = lk::String<char, 88>();
    m_FragmentEntry = lk::String<char, 88>();
    m_FragmentProfile = lk::String<char, 88>();
    CXmlAssetDesc::ResetFiles();
}

// A description of another class fails the cast and counts as unequal, so the shader fields are
// compared only between shader descriptions.
bool CShaderAssetDesc::IsEqual(const CXmlAssetDesc& other) const
{
    const auto* o = dynamic_cast<const CShaderAssetDesc*>(&other);
    return o && GetType().Equals(o->GetType()) && m_VertexEntry.Equals(o->m_VertexEntry) &&
           m_VertexProfile.Equals(o->m_VertexProfile) && m_FragmentEntry.Equals(o->m_FragmentEntry) &&
           m_FragmentProfile.Equals(o->m_FragmentProfile);
}

CShadersFactory::CShadersFactory() : CResourceFactory(lk::core::kAssetTypeShader) {}

// ReleaseAllResources also runs the registered callback, so whatever that callback captures must
// still be alive when the factory is destroyed.
CShadersFactory::~CShadersFactory()
{
    ReleaseAllResources();
    m_TexturedDefault.reset();
    m_SimpleDefault.reset();
}

void CShadersFactory::SetForgetDeviceState(const void* owner, std::function<void()> forget)
{
    ForgetDeviceStateOwner() = owner;
    ForgetDeviceState() = std::move(forget);
}

// Only the current owner can clear the callback. If renderer B registers while A still exists, A's
// later call finds B as the owner and leaves B's callback in place.
void CShadersFactory::ClearForgetDeviceState(const void* owner)
{
    if (ForgetDeviceStateOwner() != owner)
        return;
    ForgetDeviceStateOwner() = nullptr;
    ForgetDeviceState() = nullptr;
}

Result CShadersFactory::CollectDependencies(std::vector<lk::String<char, 88>>&, const lk::String<char, 88>&)
{
    return kOk;
}

CShadersFactory::ShaderPtr CShadersFactory::Find(const lk::String<char, 88>& name) const
{
    for (const ShaderPtr& shader : m_Shaders)
        if (shader->m_Name.Equals(name))
            return shader;
    return nullptr;
}

bool CShadersFactory::IsLoaded(const lk::String<char, 88>& name)
{
    return Find(name) != nullptr;
}

// Takes over both the description and the data: they are released on every path, including
// duplicates and failures, so the caller must not use them afterwards. A shader joins the list
// only once its programs have loaded.
Result CShadersFactory::OnNewResource(CXmlAssetDesc* desc, std::unique_ptr<AssetData> data)
{
    Result result = kOk;
    if (IsLoaded(desc->GetId()))
        result = kAlreadyPresent;
    else if (!desc->GetType().Equals(lk::core::kAssetTypeShader))
    {
        LK_LOG("res", 3, "CShadersFactory::OnNewResource called with invalid asset: %s", desc->GetId().c_str());
        result = kInvalidAsset;
    }
    else
    {
        auto* shaderDesc = dynamic_cast<CShaderAssetDesc*>(desc);
        const uint32_t count = data ? data->count : 0;
        auto shader = std::make_shared<CD3D9Shader>(desc->GetId());
        // File 0 is the vertex program and file 1 the fragment program. With a count of 1 the
        // fragment goes in as null with size 0; a count of 0 is rejected below before any loading.
        const lk::fs::FileData* vertex = count > 0 ? &data->files[0] : nullptr;
        const lk::fs::FileData* fragment = count > 1 ? &data->files[1] : nullptr;
        if (!shaderDesc || count == 0 ||
            !shader->LoadData(vertex ? vertex->data : nullptr, vertex ? vertex->size : 0,
                              fragment ? fragment->data : nullptr, fragment ? fragment->size : 0,
                              ToText(shaderDesc->m_VertexEntry), ToText(shaderDesc->m_VertexProfile),
                              ToText(shaderDesc->m_FragmentEntry), ToText(shaderDesc->m_FragmentProfile)))
            result = kInvalidAsset;
        else
            m_Shaders.push_back(std::move(shader));
    }
    // The program texts are not kept.
    ReleaseAssetDesc(desc);
    (void)CResourceManager::FreeAssetData(std::move(data), true);
    return result;
}

CXmlAssetDesc* CShadersFactory::CreateAssetDesc(const lk::String<char, 88>& id, const lk::String<char, 88>& profile,
                                                const lk::String<char, 88>& type)
{
    if (!type.Equals(lk::core::kAssetTypeShader))
        return nullptr;
    return new CShaderAssetDesc(lk::core::kAssetTypeShader, id, profile);
}

// Custom shaders are refused here and leave through RemoveCustomShader or RemoveCustomShaderRef.
// Erasing drops the list's share, so a shader that someone else still holds lives on until that
// share goes.
Result CShadersFactory::ReleaseResource(const lk::String<char, 88>& name)
{
    if (name.empty())
        return kInvalidAsset;
    const auto it = std::find_if(m_Shaders.begin(), m_Shaders.end(),
                                 [&name](const ShaderPtr& shader) { return shader->m_Name.Equals(name); });
    if (it == m_Shaders.end() || (*it)->m_Custom)
        return kInvalidAsset;
    m_Shaders.erase(it);
    return kOk;
}

void CShadersFactory::ReleaseAllResources()
{
    m_Shaders.clear();
    m_TexturedDefault.reset();
    m_SimpleDefault.reset();
    // Calling an empty std::function throws, so the callback is tested first; no renderer may be
    // registered.
    if (ForgetDeviceState())
        ForgetDeviceState()();
}

// A successful load is expected to have put the shader into the list through OnNewResource, so the
// list is searched again instead of taking a result from the manager.
CShadersFactory::ShaderRef CShadersFactory::FindShader(const lk::String<char, 88>& name)
{
    if (name.empty())
        return {};
    if (ShaderPtr shader = Find(name))
        return shader;
    CResourceManager* manager = CResourceManager::GetInstance();
    if (manager && manager->LoadAsset(name) == kOk)
        return Find(name);
    return {};
}

// An existing shader or a loadable asset of that name wins, and the sources are then ignored; a
// name must therefore stand for one program text. On failure the new shader never enters the list
// and dies on return, leaving an empty reference.
CShadersFactory::ShaderRef CShadersFactory::GetOrCreateShader(const lk::String<char, 88>& name,
                                                              const lk::graphics::ShaderSource& source)
{
    if (name.empty())
        return {};
    if (ShaderPtr found = FindShader(name).lock())
        return found;
    auto shader = std::make_shared<CD3D9Shader>(name, true);
    shader->m_Custom = true;
    if (!shader->LoadSources(source))
    {
        LK_LOG("res", 3, "Can not load custom shader");
        return {};
    }
    m_Shaders.push_back(shader);
    return shader;
}

// Unlike GetOrCreateShader, this adds the new shader without loading any sources, so it can be in
// the list before it has a program.
CShadersFactory::ShaderRef CShadersFactory::FindOrAddShader(const lk::String<char, 88>& name)
{
    if (ShaderPtr found = FindShader(name).lock())
        return found;
    auto shader = std::make_shared<CD3D9Shader>(name, true);
    shader->m_Custom = true;
    m_Shaders.push_back(shader);
    return shader;
}

// The slot is filled on the first call and reused later, and the result is never null, even when
// loading the sources fails. Device objects are checked on each call, so a default shader recovers
// after ResetDeviceObjects has released them.
CShadersFactory::ShaderPtr CShadersFactory::MakeDefault(ShaderPtr& slot, const lk::String<char, 88>& name,
                                                        const lk::graphics::ShaderSource& source)
{
    if (!slot)
    {
        slot = std::make_shared<CD3D9Shader>(name);
        slot->m_OpaqueForOpaqueInputs = true;
        (void)slot->LoadSources(source);
        m_Shaders.push_back(slot);
    }
    if (!slot->HasDeviceObjects())
    {
        slot->CreateDeviceObjects();
        // Made before the device existed, it compiled nothing: its sources are loaded again.
        if (!slot->GetPixelProgram() && lk::graphics::CD3D9Device::Instance().Get())
        {
            // The flag is raised just around this second load of a shader that was already loaded
            // once, and lowered again so that later loads are ordinary ones.
            slot->m_Reload = true;
            (void)slot->LoadSources(source);
            slot->m_Reload = false;
        }
    }
    return slot;
}

CShadersFactory::ShaderPtr CShadersFactory::GetTexturedShader()
{
    return MakeDefault(m_TexturedDefault, lk::core::kDefaultTexturedShaderName,
                       lk::graphics::GetDefaultTexturedSource());
}

CShadersFactory::ShaderPtr CShadersFactory::GetSimpleShader()
{
    return MakeDefault(m_SimpleDefault, lk::core::kDefaultSimpleShaderName, lk::graphics::GetDefaultSimpleSource());
}

// Neither way removes shaders from the list, so names and references stay valid across a device
// reset.
void CShadersFactory::ResetDeviceObjects(bool forgetOnly)
{
    for (const ShaderPtr& shader : m_Shaders)
    {
        if (forgetOnly)
            shader->ClearConstantFlags();
        else
            shader->ReleaseDeviceObjects();
    }
}

void CShadersFactory::RemoveCustomShader(const lk::String<char, 88>& name)
{
    const auto it = std::find_if(m_Shaders.begin(), m_Shaders.end(),
                                 [&name](const ShaderPtr& shader) { return shader->m_Name.Equals(name); });
    if (it != m_Shaders.end() && (*it)->m_Custom)
        m_Shaders.erase(it);
}

// Matches by pointer and not by name, so another shader that has the same name is left alone.
void CShadersFactory::RemoveCustomShaderRef(const ShaderPtr& shader)
{
    if (!shader || !shader->m_Custom)
        return;
    const auto it = std::find(m_Shaders.begin(), m_Shaders.end(), shader);
    if (it != m_Shaders.end())
        m_Shaders.erase(it);
}
} // namespace lk::res

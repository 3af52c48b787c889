#pragma once
// What the clip tests share: a clock moved by hand, a clip object kind that keeps whatever its keys set, and clip
// assets handed to the clips factory as clip XML.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "anim/clip_object.h"
#include "anim/clips_factory.h"
#include "core/system/engine_constants.h"
#include "core/time/time_system.h"
#include "res/common_asset_desc.h"

namespace lk::test
{
class CProbeObject : public lk::misc::anim::CClipObject
{
public:
    using FloatVector = lk::misc::FloatVector;

    void Render(lk::graphics::CRenderer&) override {}
    FloatVector GetPosition() const override { return m_Position; }
    void SetPosition(const FloatVector& point) override { m_Position = point; }
    void SetCorners(const FloatVector corners[4]) override { std::memcpy(m_Corners, corners, sizeof(m_Corners)); }
    void GetCorners(FloatVector out[4]) const override { std::memcpy(out, m_Corners, sizeof(m_Corners)); }
    void ResetCorners() override {}
    void SetRotation(float angle) override { m_Angle = angle; }
    float GetRotation() const override { return m_Angle; }
    void SetColor(const lk::misc::Color& color) override { m_Color = color; }
    lk::misc::Color GetColor() const override { return m_Color; }
    void SetAdditiveBlend(bool additive) override { m_Additive = additive; }
    bool IsAdditiveBlend() const override { return m_Additive; }
    uint32_t GetFlags() const override { return m_Flags; }
    void SetFlags(uint32_t flags) override { m_Flags = flags; }
    uint32_t GetFlags2() const override { return m_Flags2; }
    void SetFlags2(uint32_t flags) override { m_Flags2 = flags; }
    const char* KindName() const override { return "probe"; }
    CClipObject* Clone() const override { return new CProbeObject(*this); }

    FloatVector m_Position;
    FloatVector m_Corners[4];
    float m_Angle = 0.0f;
    lk::misc::Color m_Color;
    bool m_Additive = false;
    uint32_t m_Flags = 0;
    uint32_t m_Flags2 = 0;
};

inline lk::misc::anim::ClipObjectRecord Track(const std::vector<lk::misc::anim::ClipKeyPoint>& keys)
{
    lk::misc::anim::ClipObjectRecord record;
    record.kind = lk::misc::anim::kClipObjectImage;
    record.id = "probe";
    record.visible = true;
    record.keys = keys;
    return record;
}

// Hands clip XML to the clips factory as the asset of that name; false when the factory refuses it.
inline bool AddClipAsset(const char* name, const std::string& xml)
{
    auto* desc =
        new lk::res::CCommonAssetDesc(lk::core::kAssetTypeClip, lk::String<char, 88>(name), lk::String<char, 88>());
    desc->SetFile0(lk::String<char, 88>((std::string(name) + ".xml").c_str()));
    auto data = std::make_unique<lk::res::AssetData>();
    data->count = 1;
    if (!lk::fs::AllocateFileData(data->files[0], static_cast<uint32_t>(xml.size())))
        return false;
    std::memcpy(const_cast<uint8_t*>(data->files[0].data), xml.data(), xml.size());
    return lk::res::CClipsFactory::GetInstance()->OnNewResource(desc, std::move(data)) == lk::res::kOk;
}

// A fresh time system whose time moves only when the test advances it.
class ClipClockTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        lk::core::ResetTimeSystem();
        lk::misc::anim::GetObjectSounds().clear();
    }
    void TearDown() override { lk::res::CClipsFactory::DestroyInstance(); }
    static void Advance(int32_t ms) { lk::core::GetTimeSystem()->GetRoot()->Advance(ms); }

    // Hands clip XML to the clips factory as the asset of that name; false when the factory refuses it.
    static bool AddClip(const char* name, const std::string& xml) { return AddClipAsset(name, xml); }
};
} // namespace lk::test

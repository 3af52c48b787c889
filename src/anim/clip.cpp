/*
 * Builds a clip's objects from its stored data and runs them as one. Load makes the paths, then
 * the drawable objects, brings them to time 0 and starts them; Update then applies keys, Render
 * draws, and play and time calls are passed on to the objects. m_AbsoluteTransform splits the
 * placement work: without it objects stay in asset space and Render's matrix places them, with it
 * keys go through GetTransform and the setters move the objects themselves. Objects point into
 * m_Paths, so the paths are built first and destroyed last.
 */
#include "anim/clip.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "anim/clip_geometry.h"
#include "anim/clip_view_object.h"
#include "anim/clips_factory.h"
#include "anim/image_object.h"
#include "anim/particle_object.h"
#include "anim/text_object.h"
#include "core/diag/log.h"
#include "core/misc/matrix3x3.h"
#include "graphics/alphamasks_factory.h"
#include "graphics/renderer.h"
#include "graphics/texture.h"

namespace lk::misc::anim
{
namespace
{
// The names of the clips being loaded, outermost first: a nested clip must not name one of them.
std::vector<String<char, 88>>& LoadingClips()
{
    // All loads share this one list, which has no lock, so clips are to be loaded by one thread at
    // a time.
    static std::vector<String<char, 88>> names;
    return names;
}

// Keeps a name on the list while the scope lives, so every way out of Load takes it off again. The
// pop removes the last entry, which is the right one because scopes end in the reverse order of
// their start; a copy would pop twice, hence no copying.
class CLoadingScope
{
public:
    explicit CLoadingScope(const String<char, 88>& name) { LoadingClips().push_back(name); }
    ~CLoadingScope() { LoadingClips().pop_back(); }
    CLoadingScope(const CLoadingScope&) = delete;
    CLoadingScope& operator=(const CLoadingScope&) = delete;
};

// Lets objects look up a path by name during Init. The pointers it gives out lead into the vector
// it was built on, so that vector must not reallocate while they are in use.
class CClipPathHelper : public CClipObject::LoadPathHelper
{
public:
    explicit CClipPathHelper(std::vector<CPathObject>& paths) : m_Paths(paths) {}
    CPathObject* FindPath(const String<char, 88>& name) override
    {
        // An empty name means that no path is followed; without this test it would match a path
        // whose own name is empty.
        if (name.IsEmpty())
            return nullptr;
        for (CPathObject& path : m_Paths)
        {
            if (path.GetName() == name)
                return &path;
        }
        return nullptr;
    }

private:
    std::vector<CPathObject>& m_Paths;
};

// The drawable object of a record kind; null for paths and kinds without one.
std::unique_ptr<CClipObject> CreateObject(uint32_t kind)
{
    switch (kind)
    {
    case kClipObjectImage:
        return std::make_unique<CImageObject>(String<char, 88>());
    case kClipObjectClip:
        return std::make_unique<CClipViewObject>();
    case kClipObjectText:
        return std::make_unique<CTextObject>();
    case kClipObjectParticle:
        return std::make_unique<CParticleObject>();
    default:
        return nullptr;
    }
}

// A factor from an old extent to a new one; an old extent of 0 cannot be scaled from.
float ScaleFactor(float to, float from)
{
    return from != 0.0f ? to / from : 1.0f;
}

// The pixel test of an image object: true when the point (clip space) falls on a set pixel of its image.
bool HitImagePixel(const CImageObject& image, const FloatVector& point)
{
    lk::graphics::CTexture* texture = image.GetImage();
    if (texture == nullptr)
        return false;
    FloatVector corners[4];
    image.GetCorners(corners);
    // Corners 0 and 2 lie opposite each other, so their differences give the drawn size. A side of
    // 0.1 or less counts as no hit, which also keeps the divisions below away from zero.
    const float w = std::fabs(corners[2].x - corners[0].x);
    const float h = std::fabs(corners[2].y - corners[0].y);
    if (w <= 0.1f || h <= 0.1f)
        return false;
    const FloatVector position = image.GetPosition();
    // Turning back by the image's rotation gives the offset from its position along its own axes.
    const FloatVector local = Rotate({point.x - position.x, point.y - position.y}, -image.GetRotation());
    const uint16_t imageWidth = texture->GetWidth();
    const uint16_t imageHeight = texture->GetHeight();
    // From drawn size to texels, with the position at the middle of the image: 64 texels drawn 128
    // wide and hit 32 to the right of the position give 32 * 64 / 128 + 32 = 48.
    const float px = local.x * static_cast<float>(imageWidth) / w + static_cast<float>(imageWidth / 2);
    const float py = local.y * static_cast<float>(imageHeight) / h + static_cast<float>(imageHeight / 2);
    // The negated form refuses a NaN coordinate as well; the casts below need values inside the
    // image.
    if (!(px >= 0.0f && py >= 0.0f && px < static_cast<float>(imageWidth) && py < static_cast<float>(imageHeight)))
        return false;
    const auto x = static_cast<uint32_t>(px);
    const auto y = static_cast<uint32_t>(py);
    // A negative time would become a huge number in the unsigned cast, so it counts as 0.
    const int32_t frame = texture->GetFrameAtTime(static_cast<uint32_t>(std::max(0, image.GetAnimationTime())));

    return lk::graphics::IsTexelOpaque(*texture, x, y, frame);
}
} // namespace

CClip::CClip(const CClip& other)
    : lk::res::IAssetDependencies(other), m_Paths(other.m_Paths), m_Name(other.m_Name), m_Position(other.m_Position),
      m_Width(other.m_Width), m_Height(other.m_Height), m_Rotation(other.m_Rotation), m_Color(other.m_Color),
      m_Flags(other.m_Flags), m_AdditiveBlend(other.m_AdditiveBlend), m_Muted(other.m_Muted),
      m_AbsoluteTransform(other.m_AbsoluteTransform)
{
    std::copy(std::begin(other.m_AssetRect), std::end(other.m_AssetRect), m_AssetRect);
    m_Objects.reserve(other.m_Objects.size());
    for (const auto& object : other.m_Objects)
    {
        std::unique_ptr<CClipObject> clone(object->Clone());
        // Looks the path up again among this clip's own copies, so that the clone does not depend
        // on the lifetime of the other clip. Of several paths with one name the first is taken, as
        // CClipPathHelper does at load.
        if (const CPathObject* path = object->GetPath())
            clone->SetPath(FindPath(path->GetName().c_str()));
        m_Objects.push_back(std::move(clone));
    }
}

CClip::~CClip()
{
    // Members are destroyed in reverse order of declaration, which would take m_Paths before the
    // objects that point into it; clearing here keeps the order right.
    ClearObjects();
}

void CClip::ClearObjects()
{
    // Objects point into the paths: they go first.
    m_Objects.clear();
    m_Paths.clear();
}

// Drops the objects and paths; the name, asset rectangle and placement keep their values.
void CClip::Clear()
{
    ClearObjects();
}

bool CClip::Load(const String<char, 88>& name, bool reset)
{
    // Done before any check, so a failed load leaves no objects of the previous clip behind.
    ClearObjects();
    auto& loading = LoadingClips();
    // One refusal covers both cases: a name already on the list, and a list that has reached
    // kMaxNesting, so that with 16 clips being loaded a seventeenth is turned down.
    if (std::find(loading.begin(), loading.end(), name) != loading.end() || loading.size() >= kMaxNesting)
    {
        LK_LOG("res", 3, "Clip '%s' nests itself through its nested clips; the nested clip stays empty", name.c_str());
        return false;
    }
    lk::res::CClipsFactory* factory = lk::res::CClipsFactory::GetInstance();
    const ClipData* data = factory != nullptr ? factory->FindClip(name) : nullptr;
    if (data == nullptr)
        return false;
    // Entered after the checks, so a refused or unknown name is not listed. A Load that runs
    // inside the Init calls below finds this name.
    const CLoadingScope scope(name);

    m_Name = name;
    m_AbsoluteTransform = data->IsAbsoluteTransform();
    m_AssetRect[0] = data->x;
    m_AssetRect[1] = data->y;
    m_AssetRect[2] = data->width;
    m_AssetRect[3] = data->height;

    CClipPathHelper helper(m_Paths);
    // Room for all paths at once: a reallocation in the loop below would break pointers the helper
    // has already given out.
    m_Paths.reserve(
        static_cast<size_t>(std::count_if(data->records.begin(), data->records.end(),
                                          [](const ClipObjectRecord& r) { return r.kind == kClipObjectPath; })));
    for (const ClipObjectRecord& record : data->records)
    {
        // Path records are built whether visible or not, since a visible object may follow a
        // hidden path.
        if (record.kind != kClipObjectPath)
            continue;
        m_Paths.emplace_back();
        m_Paths.back().Init(record, &helper);
    }
    for (const ClipObjectRecord& record : data->records)
    {
        // A hidden object left out here does not exist for FindObject, GetDuration or
        // CollectDependencies either.
        if (!s_LoadHiddenObjects && !record.visible)
            continue;
        std::unique_ptr<CClipObject> object = CreateObject(record.kind);
        // Path records end here too; the first pass has built them.
        if (!object)
            continue;
        object->Init(record, &helper);
        m_Objects.push_back(std::move(object));
    }

    // Without reset the placement set before the load stays in force for the new objects.
    if (reset)
    {
        m_Width = data->width;
        m_Height = data->height;
        m_Color = Color();
        m_Position = {};
        m_Rotation = 0.0f;
        m_AdditiveBlend = false;
        m_Muted = false;
        m_Flags = 0;
    }
    // Comes after the reset because GetTransform reads the placement, and an absolute clip passes
    // it to its objects here.
    AdvanceToTime(0);
    Play();
    return true;
}

// Identity leaves the keys in asset space for Render's matrix to place. An absolute clip has the
// placement worked into its keys instead, so Render must not apply it to the objects a second
// time.
ClipTransform CClip::GetTransform() const
{
    if (!m_AbsoluteTransform)
        return ClipTransform::Identity();
    const ClipPlacement placement{m_Position.x, m_Position.y, m_Width, m_Height, m_Rotation, m_Flags};
    return ClipTransform::FromClip(placement, m_AssetRect[0], m_AssetRect[1], m_AssetRect[2], m_AssetRect[3]);
}

void CClip::Update()
{
    const ClipTransform transform = GetTransform();
    for (const auto& object : m_Objects)
    {
        object->UpdateHook();
        object->ApplyKeys(transform);
    }
}

void CClip::Render(lk::graphics::CRenderer& renderer)
{
    renderer.PushState();
    const float sx = (m_Flags & kMirrorX) != 0 ? -1.0f : 1.0f;
    const float sy = (m_Flags & kMirrorY) != 0 ? -1.0f : 1.0f;
    const float ax = m_AssetRect[0];
    const float ay = m_AssetRect[1];
    const float aw = m_AssetRect[2];
    const float ah = m_AssetRect[3];
    // The factors apply from left to right: centre of the asset rectangle to the origin, scale and
    // mirror, turn, move to the position. With a rectangle of (0, 0, 200, 100), size 400 x 100 and
    // position (500, 300), the corner (200, 100) becomes (100, 50), (200, 50) and then (700, 350).
    const Matrix3x3 matrix = Matrix3x3::MakeTranslation(-(ax + aw * 0.5f), -(ay + ah * 0.5f)) *
                             Matrix3x3::MakeScale(ScaleFactor(m_Width, aw) * sx, ScaleFactor(m_Height, ah) * sy) *
                             Matrix3x3::MakeRotation(m_Rotation) *
                             Matrix3x3::MakeTranslation(m_Position.x, m_Position.y);
    const FloatVector quad[4] = {{ax, ay}, {ax + aw, ay}, {ax + aw, ay + ah}, {ax, ay + ah}};
    if (!m_AbsoluteTransform)
    {
        renderer.MultiplyTransform(matrix);
        renderer.ClipToQuad(quad);
    }
    else
    {
        // The objects already stand in the parent's space; only the region follows the clip.
        renderer.PushTransform();
        renderer.MultiplyTransform(matrix);
        renderer.ClipToQuad(quad);
        renderer.PopTransform();
    }
    // Combined with the colour already set, so that a nested clip also takes on its parent's
    // colour.
    renderer.SetColor(Modulate(renderer.GetColor(), m_Color));
    // There is no other branch: a clip that is not additive keeps the blend mode it is drawn
    // under.
    if (m_AdditiveBlend)
        renderer.SetBlendMode(3);
    for (const auto& object : m_Objects)
        object->Render(renderer);
    renderer.PopState();
}

void CClip::Play()
{
    // Runs from the last object to the first, against the drawing order, as do the other play and
    // time calls.
    for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
        (*it)->Play();
}

void CClip::Pause()
{
    for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
        (*it)->Pause();
}

void CClip::Stop()
{
    for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
        (*it)->Stop();
}

void CClip::SetTime(int32_t time)
{
    const ClipTransform transform = GetTransform();
    for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
        (*it)->SetTime(time, true, transform);
}

void CClip::AdvanceToTime(int32_t time)
{
    const ClipTransform transform = GetTransform();
    for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
        (*it)->AdvanceToTime(time, true, transform);
}

void CClip::SetPosition(const FloatVector& position)
{
    // Objects of an absolute clip stand in the parent's space and are shifted by the same
    // distance; others follow through Render's matrix. The old position is needed for the
    // distance, so it is stored last.
    if (m_AbsoluteTransform)
    {
        const FloatVector d{position.x - m_Position.x, position.y - m_Position.y};
        for (const auto& object : m_Objects)
        {
            const FloatVector p = object->GetPosition();
            object->MoveTo({p.x + d.x, p.y + d.y});
        }
    }
    m_Position = position;
}

void CClip::SetRotation(float angle)
{
    // Each object turns on itself and also around the clip's position: with the clip at (100,
    // 100), half a turn takes an object from (110, 100) to (90, 100).
    if (m_AbsoluteTransform)
    {
        const float d = angle - m_Rotation;
        for (const auto& object : m_Objects)
        {
            object->SetRotation(object->GetRotation() + d);
            const FloatVector p = object->GetPosition();
            const FloatVector r = Rotate({p.x - m_Position.x, p.y - m_Position.y}, d);
            object->MoveTo({m_Position.x + r.x, m_Position.y + r.y});
        }
    }
    m_Rotation = angle;
}

void CClip::SetSize(float width, float height)
{
    if (m_AbsoluteTransform)
    {
        // The mirror flags stay out of the factors: resizing to the same size must leave the objects alone.
        const float fx = ScaleFactor(width, m_Width);
        const float fy = ScaleFactor(height, m_Height);
        for (const auto& object : m_Objects)
        {
            // The object's turn relative to the clip. Its corners are scaled along the clip's
            // axes, not its own, and its position is scaled the same way around the clip's
            // position.
            const float r = object->GetRotation() - m_Rotation;
            FloatVector corners[4];
            object->GetCorners(corners);
            ScaleCornersRotated(corners, fx, fy, r);
            object->SetCorners(corners);
            const FloatVector p = object->GetPosition();
            FloatVector v = Rotate({p.x - m_Position.x, p.y - m_Position.y}, -m_Rotation);
            v = Rotate({v.x * fx, v.y * fy}, m_Rotation);
            object->MoveTo({m_Position.x + v.x, m_Position.y + v.y});
        }
    }
    m_Width = width;
    m_Height = height;
}

// With a quarter turn and factors (2, 1), the corner (10, 0) stays as it is while (0, 10) becomes
// (0, 20): widening the clip stretches the object's own height.
void CClip::ScaleCornersRotated(FloatVector corners[4], float sx, float sy, float angle)
{
    for (int i = 0; i < 4; ++i)
    {
        const FloatVector r = Rotate(corners[i], angle);
        corners[i] = Rotate({r.x * sx, r.y * sy}, -angle);
    }
}

void CClip::SetMuted(bool muted)
{
    m_Muted = muted;
    for (const auto& object : m_Objects)
        object->SetMuted(muted);
}

void CClip::StopSounds()
{
    for (const auto& object : m_Objects)
        object->StopSounds();
}

void CClip::RefreshAssets()
{
    for (const auto& object : m_Objects)
        object->RefreshAssets();
    for (CPathObject& path : m_Paths)
        path.RefreshAssets();
}

CClipObject* CClip::FindObject(const char* name) const
{
    // The first match wins. The name must not be null, as a string view is made from it.
    for (const auto& object : m_Objects)
    {
        if (std::string_view(object->GetName().c_str()) == name)
            return object.get();
    }
    return nullptr;
}

CPathObject* CClip::FindPath(const char* name)
{
    for (CPathObject& path : m_Paths)
    {
        if (std::string_view(path.GetName().c_str()) == name)
            return &path;
    }
    return nullptr;
}

bool CClip::HitTest(const FloatVector& point) const
{
    if (std::fabs(m_Width) <= 0.1f || std::fabs(m_Height) <= 0.1f)
        return false;
    for (const auto& object : m_Objects)
    {
        if (!object->IsVisible())
            continue;
        // The kind name decides the casts below, so it must agree with the object's class. Text
        // and particle objects do not take hits.
        const std::string_view kind = object->KindName();
        if (kind == "clip")
        {
            const CClip& nested = static_cast<const CClipViewObject&>(*object).GetClip();
            // The object's own test comes first; then the point moves into the nested clip's asset
            // space, where its objects are tested in turn.
            if (!object->HitTest(point))
                continue;
            if (nested.HitTest(nested.ToAssetSpace(point)))
                return true;
        }
        else if (kind == "image")
        {
            if (object->HitTest(point) && HitImagePixel(static_cast<const CImageObject&>(*object), point))
                return true;
        }
    }
    return false;
}

// Undoes Render's steps in reverse. With the numbers used there, (700, 350) becomes (200, 50), is
// scaled to (100, 50) and, with the centre added, gives (200, 100). Mirroring is its own inverse,
// so the same signs serve both ways.
FloatVector CClip::ToAssetSpace(const FloatVector& point) const
{
    const FloatVector r = Rotate({point.x - m_Position.x, point.y - m_Position.y}, -m_Rotation);
    const float sx = (m_Flags & kMirrorX) != 0 ? -1.0f : 1.0f;
    const float sy = (m_Flags & kMirrorY) != 0 ? -1.0f : 1.0f;
    const float* rect = m_AssetRect;
    return {r.x * ScaleFactor(rect[2], m_Width) * sx + rect[0] + rect[2] / 2.0f,
            r.y * ScaleFactor(rect[3], m_Height) * sy + rect[1] + rect[3] / 2.0f};
}

int32_t CClip::GetDuration(bool countRepeating) const
{
    int32_t duration = -1;
    for (const auto& object : m_Objects)
    {
        // With a single-run object of 800 and a looping one of 2000, the result is 800, or 2000
        // when repeating objects count.
        if (object->GetRepeatMode() == CClipObject::kOnce || countRepeating)
            duration = std::max(duration, object->GetDuration());
    }
    return duration;
}

lk::res::Result CClip::CollectDependencies(std::vector<String<char, 88>>& outIds, const String<char, 88>&)
{
    for (const auto& object : m_Objects)
    {
        // The first failure ends the walk; ids gathered up to then stay in outIds.
        if (object->CollectDependencies(outIds, {}) != lk::res::kOk)
            return lk::res::kFail;
    }
    return lk::res::kOk;
}
} // namespace lk::misc::anim

/*
 * Runs a tree of widgets from template loading through update, drawing and input. One child list,
 * ordered from the highest layer down, serves two walks: input tries children from the front,
 * drawing starts at the back so that the front one ends on top. Closing a child merely sets a
 * flag, and the parent's next UpdateTree takes it out of the list, so handlers can close widgets
 * in the middle of a walk. Drawing and pointer conversion share one mapping into the parent:
 * transform first, then position. Named events, focus requests and layer changes travel the other
 * way, from child to parent.
 */
#include "gui/base_widget.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/diag/log.h"
#include "core/misc/color_text.h"
#include "core/settings/settings_string.h"
#include "core/system/game_description.h"
#include "graphics/render_effects_registry.h"
#include "graphics/renderer.h"
#include "gui/layout_box.h"
#include "res/strings_factory.h"

namespace lk::gui
{
using lk::misc::FloatVector;
using lk::misc::IntVector;

namespace
{
// A widget stores just this pointer and its copies share it, so the pooled name must outlive them.
const lk::String<char, 88>* PoolId(const lk::String<char, 88>& id)
{
    return lk::core::PoolSettingsName(id);
}

// Points are row vectors with the translation in m31 and m32, so in a matrix product the left
// factor acts first.
FloatVector TransformPoint(const lk::misc::Matrix3x3& m, const FloatVector& p)
{
    return {p.x * m.m11 + p.y * m.m21 + m.m31, p.x * m.m12 + p.y * m.m22 + m.m32};
}

// Relies on a default-built matrix being the identity, as IsOutsideDrawnArea also does.
lk::misc::Matrix3x3 TranslationMatrix(float x, float y)
{
    lk::misc::Matrix3x3 m;
    m.m31 = x;
    m.m32 = y;
    return m;
}

// Halves go away from zero: 2.5 gives 3 and -2.5 gives -3.
int32_t RoundHalfAway(float v)
{
    return static_cast<int32_t>(std::lround(v));
}

// The "debug_render" switch of the description's settings, read once for the process.
bool IsDebugRender()
{
    // The first call fixes the answer, so the game description must be available before the first
    // base Draw; a later change of the setting is not seen.
    static const bool on = [] {
        const lk::core::CSettingsGroup& settings =
            lk::core::GetGameDescription()->GetSettings().GetGroup(lk::core::SettingsName("settings"));
        return settings.GetValue(lk::core::SettingsName("debug_render")) == "true";
    }();
    return on;
}

// A number key read strictly; a malformed value is logged and leaves the field.
bool ReadFloat(const lk::core::CSettingsGroup& node, const char* key, float& out, bool& ok)
{
    const lk::core::CSettingsGroup::Value* value = node.FindValue(lk::core::SettingsName(key));
    // A missing key returns false too but leaves `ok` alone: templates may omit numbers, and only
    // a malformed one counts as an error.
    if (value == nullptr)
        return false;
    float parsed = 0.0f;
    if (!lk::core::ParseSettingsValue(value->text.str(), parsed))
    {
        LK_LOG("gui", 3, "template '%s': \"%s\" is not a number: '%s'", node.GetName().c_str(), key,
               value->text.c_str());
        ok = false;
        return false;
    }
    out = parsed;
    return true;
}
} // namespace

CBaseWidget::CBaseWidget(const lk::String<char, 88>& id) : m_Id(PoolId(id)) {}

// The sort mark is copied while the children are not. The drawn area, the clone source and the
// parent link start at their defaults.
CBaseWidget::CBaseWidget(const CBaseWidget& source)
    : lk::misc::CRefCountedObj(source), lk::res::IAssetDependencies(source), m_Id(source.m_Id),
      m_Position(source.m_Position), m_BasePosition(source.m_BasePosition), m_Size(source.m_Size),
      m_Transform(source.m_Transform), m_Color(source.m_Color), m_Flags(source.m_Flags), m_SortMark(source.m_SortMark),
      m_UseTemplateId(source.m_UseTemplateId),
      m_RenderEffect(source.m_RenderEffect ? source.m_RenderEffect->Clone() : nullptr)
{
    std::copy(std::begin(source.m_Insets), std::end(source.m_Insets), m_Insets);
    for (const EffectPtr& effect : source.m_Effects)
    {
        // An effect whose Clone gives null is left out of the copy.
        EffectPtr copy = effect->Clone();
        if (!copy)
            continue;
        // OnCloned runs before AddEffect, so the effect has taken over its source's state by the
        // time OnAttach sees the new widget. That widget is still under construction here: its
        // derived part does not exist yet, and OnAttach must not depend on it.
        copy->OnCloned(*effect);
        AddEffect(copy);
    }
}

CBaseWidget::~CBaseWidget()
{
    m_RenderEffect.reset();
    m_Effects.clear();
    // The box is shared and may outlive the widget, so it has to forget its owner first. A box
    // that belongs to another owner is left as it is.
    if (m_LayoutBox && m_LayoutBox->GetOwner() == this)
        m_LayoutBox->DetachOwner();
    m_LayoutBox.reset();
    // Children held elsewhere must not keep a link to a widget that is gone.
    for (const WidgetPtr& child : m_Children)
    {
        // AddChild does not take a widget out of an earlier parent's list, so a child listed here
        // may point to a different parent by now; that link must survive.
        if (child->m_Parent == this)
            child->ClearParent();
    }
    m_Children.clear();
}

void CBaseWidget::SetId(const lk::String<char, 88>& id)
{
    m_Id = PoolId(id);
}

void CBaseWidget::SetFlags(uint32_t flags)
{
    // The XOR leaves the bits that differ, so setting a flag that is already set calls no handler.
    // The handlers run before the new word is stored: inside them GetFlags, IsHidden and
    // IsDisabled still give the old state, and the new one comes as the argument.
    const uint32_t changed = m_Flags ^ flags;
    if (changed & kHidden)
        OnHiddenChanged((flags & kHidden) != 0);
    if (changed & kDisabled)
        OnDisabledChanged((flags & kDisabled) != 0);
    m_Flags = flags;
}

FloatVector CBaseWidget::GetSize() const
{
    // A closed widget reads as 0 by 0, which makes the base HitTest fail for it, while m_Size
    // keeps the real value.
    return IsClosed() ? FloatVector{} : m_Size;
}

FloatVector CBaseWidget::GetPosition(bool recursive) const
{
    // The recursive form adds up positions and ignores transforms: 10 inside a parent at 100 gives
    // 110, even if that parent is scaled by 2.
    if (!recursive || !m_Parent)
        return m_Position;
    const FloatVector parent = m_Parent->GetPosition(true);
    return {m_Position.x + parent.x, m_Position.y + parent.y};
}

void CBaseWidget::GetInsets(float insets[4]) const
{
    for (int i = 0; i < 4; ++i)
        insets[i] = IsClosed() ? 0.0f : m_Insets[i];
}

void CBaseWidget::SetInsets(const float insets[4])
{
    std::copy(insets, insets + 4, m_Insets);
}

// Stores the size, lays out the box, then tells the children. The box is arranged even when the
// size stays the same; the children hear of it only when GetSize changed, so resizing a closed
// widget, which reads 0 before and after, does not reach them.
void CBaseWidget::SetSizeEx(float width, float height, bool includeAbsolute)
{
    const FloatVector old = GetSize();
    m_Size = {width, height};
    if (m_LayoutBox)
    {
        // The local pointer keeps the box alive if the widget's own is replaced during the layout.
        const std::shared_ptr<CLayoutBox> box = m_LayoutBox;
        box->Distribute();
        box->Arrange(0.0f, 0.0f, true, includeAbsolute);
    }
    const FloatVector now = GetSize();
    if (now == old)
        return;
    const std::vector<WidgetPtr> children = m_Children;
    // Children get the old size alone and read the new one from their parent, so m_Size must be
    // stored before this loop. The loop walks a copy because a child's reaction may change the
    // list.
    for (const WidgetPtr& child : children)
        child->OnParentResized(old.x, old.y);
}

void CBaseWidget::SetSize(float width, float height)
{
    // Goes through the virtual SetSizeEx, so an override of that one sees both forms of the call.
    SetSizeEx(width, height, false);
}

void CBaseWidget::GetParentQuad(FloatVector quad[4]) const
{
    // Uses m_Size directly, so a closed widget still yields its full quad.
    const lk::misc::Matrix3x3 m = m_Transform * TranslationMatrix(m_Position.x, m_Position.y);
    const FloatVector corners[4] = {{0.0f, 0.0f}, {m_Size.x, 0.0f}, {m_Size.x, m_Size.y}, {0.0f, m_Size.y}};
    for (int i = 0; i < 4; ++i)
        quad[i] = TransformPoint(m, corners[i]);
}

// Undoes ToParentPoint: takes off the position, then the matrix translation, then applies the
// inverse of the 2x2 part. With a scale of 2 on both axes and a position of 10, parent x 30 gives
// px = 20, det = 4 and lx = 20 * 2 / 4 = 10.
IntVector CBaseWidget::ToLocalPoint(IntVector parentPoint) const
{
    const float x = static_cast<float>(parentPoint.x) - m_Position.x;
    const float y = static_cast<float>(parentPoint.y) - m_Position.y;
    const lk::misc::Matrix3x3& m = m_Transform;
    const float det = m.m11 * m.m22 - m.m12 * m.m21;
    if (det == 0.0f)
    {
        // A widget squeezed flat holds no point.
        constexpr int32_t kNowhere = std::numeric_limits<int32_t>::min();
        // The lowest integer is negative, so the base HitTest rejects it whatever the size.
        return {kNowhere, kNowhere};
    }
    const float px = x - m.m31;
    const float py = y - m.m32;
    const float lx = (px * m.m22 - py * m.m21) / det;
    const float ly = (py * m.m11 - px * m.m12) / det;
    return {RoundHalfAway(lx), RoundHalfAway(ly)};
}

IntVector CBaseWidget::ToParentPoint(IntVector localPoint) const
{
    const FloatVector p =
        TransformPoint(m_Transform, {static_cast<float>(localPoint.x), static_cast<float>(localPoint.y)});
    return {RoundHalfAway(p.x + m_Position.x), RoundHalfAway(p.y + m_Position.y)};
}

bool CBaseWidget::HitTest(IntVector point) const
{
    const FloatVector size = GetSize();
    // The right and bottom edges are outside, and the size is cut to whole pixels: a width of 10.9
    // accepts x from 0 to 9.
    return point.x >= 0 && point.x < static_cast<int32_t>(size.x) && point.y >= 0 &&
           point.y < static_cast<int32_t>(size.y);
}

// Null and a widget already in the list are ignored. The new child goes before the first one whose
// layer is not higher, so among equals the newest is in front: with layers 5, 3, -1, a child of
// layer 3 lands between the 5 and the old 3.
void CBaseWidget::AddChild(const WidgetPtr& child)
{
    if (!child || std::find(m_Children.begin(), m_Children.end(), child) != m_Children.end())
        return;
    // Layer 0 means not chosen yet. The child takes the layer of the first sibling whose layer is
    // not -1, or 1 if there is none: beside 5, 3, -1 it becomes 5 and goes to the very front.
    if (child->m_Layer == 0)
    {
        int32_t layer = 1;
        for (const WidgetPtr& other : m_Children)
        {
            if (other->m_Layer != -1)
            {
                layer = other->m_Layer;
                break;
            }
        }
        child->m_Layer = layer;
    }
    auto at = std::find_if(m_Children.begin(), m_Children.end(),
                           [&child](const WidgetPtr& other) { return other->m_Layer <= child->m_Layer; });
    m_Children.insert(at, child);
    child->SetParent(this);
}

bool CBaseWidget::RemoveChild(const CBaseWidget* child)
{
    if (!child || child->m_Parent != this)
        return false;
    // Closing leaves the list untouched, so this may be called while the children are being
    // walked.
    const_cast<CBaseWidget*>(child)->AddFlags(kClosed);
    return true;
}

bool CBaseWidget::RemoveChild(const WidgetPtr& child)
{
    return RemoveChild(static_cast<const CBaseWidget*>(child.get()));
}

// Takes effect at once, unlike RemoveChild, and does not mark the children closed: one held
// elsewhere can be added again. With keepLayout the box stays but is emptied, otherwise the widget
// lets go of it.
void CBaseWidget::RemoveAllChildren(bool keepLayout)
{
    for (const WidgetPtr& child : m_Children)
        child->ClearParent();
    m_Children.clear();
    if (keepLayout && m_LayoutBox)
        m_LayoutBox->ClearBoxes();
    else if (!keepLayout)
        m_LayoutBox.reset();
}

void CBaseWidget::UpdateLayoutEx(bool includeAbsolute)
{
    if (const std::shared_ptr<CLayoutBox> box = m_LayoutBox)
        box->LayoutEx(includeAbsolute);
}

void CBaseWidget::ArrangeLayout(bool includeAbsolute)
{
    if (const std::shared_ptr<CLayoutBox> box = m_LayoutBox)
        box->Arrange(0.0f, 0.0f, true, includeAbsolute);
}

WidgetPtr CBaseWidget::FindChild(const lk::String<char, 88>& id, bool recursive) const
{
    // Direct children are compared before the search goes deeper, so a direct child wins over a
    // grandchild with the same id, wherever it stands in the list. Closed children are still found
    // until they are purged.
    for (const WidgetPtr& child : m_Children)
    {
        if (child->GetId() == id)
            return child;
    }
    if (!recursive)
        return nullptr;
    for (const WidgetPtr& child : m_Children)
    {
        if (WidgetPtr found = child->FindChild(id, true))
            return found;
    }
    return nullptr;
}

void CBaseWidget::SortChildren(bool force)
{
    if (!m_SortMark && !force)
        return;
    // The sort must be stable: children of equal layers keep their order, which AddChild and
    // MoveChildBefore set up on purpose.
    std::stable_sort(m_Children.begin(), m_Children.end(),
                     [](const WidgetPtr& a, const WidgetPtr& b) { return a->m_Layer > b->m_Layer; });
    m_SortMark = false;
}

// Puts the child right in front of the sibling, so it is drawn just after it and hit-tested just
// before it. Nothing happens unless both are in the list and differ.
void CBaseWidget::MoveChildBefore(CWidget* child, CWidget* sibling)
{
    auto from = std::find(m_Children.begin(), m_Children.end(), child);
    if (from == m_Children.end() || child == sibling ||
        std::find(m_Children.begin(), m_Children.end(), sibling) == m_Children.end())
        return;
    // Erasing drops the list's reference; this one keeps the child alive until it is inserted
    // again.
    const WidgetPtr held = *from;
    // Written directly rather than through SetLayer, since the insertion below already leaves the
    // order right and no sort is due.
    held->m_Layer = sibling->m_Layer;
    m_Children.erase(from);
    // The sibling is looked up again because the erase may have shifted it.
    m_Children.insert(std::find(m_Children.begin(), m_Children.end(), sibling), held);
}

void CBaseWidget::PurgeClosedChildren()
{
    // Runs every frame for every widget: nothing to build while no child is closed.
    if (std::none_of(m_Children.begin(), m_Children.end(), [](const WidgetPtr& child) { return child->IsClosed(); }))
        return;
    std::vector<WidgetPtr> kept;
    std::vector<WidgetPtr> closed;
    // Moving leaves null pointers in m_Children, so the list must be replaced before other code
    // can walk it. Both halves keep their order.
    for (WidgetPtr& child : m_Children)
        (child->IsClosed() ? closed : kept).push_back(std::move(child));
    m_Children = std::move(kept);
    // The list is already clean when the callbacks run, and `closed` holds the children until
    // their links and boxes are undone.
    for (const WidgetPtr& child : closed)
    {
        child->ClearParent();
        if (m_LayoutBox && child->m_LayoutBox)
            m_LayoutBox->RemoveBox(child->m_LayoutBox.get());
    }
}

void CBaseWidget::AddEffect(const EffectPtr& effect)
{
    if (!effect)
        return;
    m_Effects.push_back(effect);
    // Attached after it is stored, so the effect can already find itself in the widget's list.
    effect->OnAttach(*this);
}

void CBaseWidget::SetRenderEffect(std::unique_ptr<lk::graphics::CRenderPipelineControl> effect)
{
    // The active one is between its Begin and End: deleting it would leave its End, and the target and state it
    // restores, undone.
    if (m_RenderEffect && m_RenderEffect->IsActive())
        return;
    m_RenderEffect = std::move(effect);
}

void CBaseWidget::SetToolTipText(const std::u16string& text)
{
    boost::intrusive_ptr<CToolTipHelperWidget> helper(new CToolTipHelperWidget());
    helper->SetText(text);
    helper->SetPositionXY(0.0f, 0.0f);
    const FloatVector size = GetSize();
    helper->SetSize(size.x, size.y);
    AddChild(helper);
}

lk::res::Result CBaseWidget::CollectDependencies(std::vector<lk::String<char, 88>>& outIds,
                                                 const lk::String<char, 88>& name)
{
    // Stops at the first failure; ids gathered before it stay in outIds.
    for (const WidgetPtr& child : m_Children)
    {
        if (child->CollectDependencies(outIds, name) != lk::res::kOk)
            return lk::res::kFail;
    }
    return lk::res::kOk;
}

// Finished effects go even while effects are frozen. Work runs on copies of the lists, so an
// effect or child added during the walk gets its first update next frame, and one removed is held
// until the walk ends.
void CBaseWidget::UpdateTree()
{
    PurgeClosedChildren();
    std::erase_if(m_Effects, [](const EffectPtr& effect) { return effect->IsFinished(); });
    if (!(m_Flags & kEffectsFrozen))
    {
        const std::vector<EffectPtr> effects = m_Effects;
        for (const EffectPtr& effect : effects)
            effect->Update(*this);
    }
    if (!(m_Flags & kChildrenFrozen))
    {
        const std::vector<WidgetPtr> children = m_Children;
        for (const WidgetPtr& child : children)
            child->UpdateTree();
    }
    // Disabling stops just this widget's own OnUpdate; its effects and children still run.
    if (!(m_Flags & kDisabled))
        OnUpdate();
    // Sorting comes last, so layer changes made by the updates above are in order before the next
    // draw.
    SortChildren(false);
}

void CBaseWidget::RenderTree(lk::graphics::CRenderer& renderer)
{
    // Paired with the PopState at the end; without that pair this transform and colour would carry
    // over to the siblings drawn next.
    renderer.PushState();
    float x = m_Position.x;
    float y = m_Position.y;
    if (!(m_Flags & kSubPixel))
    {
        // Whole pixels, cut toward zero: 3.7 becomes 3 and -3.7 becomes -3. The stored position
        // keeps its fraction, so slow movement still adds up.
        x = std::trunc(x);
        y = std::trunc(y);
    }
    renderer.MultiplyTransform(m_Transform * TranslationMatrix(x, y));
    const lk::misc::Color current = renderer.GetColor();
    auto modulate = [](uint16_t a, uint16_t b) {
        // 255 stands for full strength: 128 with 128 gives 16384 / 255 = 64. The operands are
        // widened to unsigned because two large 16-bit values would otherwise multiply as int and
        // could overflow.
        return static_cast<uint16_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b) / 255u);
    };
    // The tint starts from the renderer's current colour, so a parent's colour and alpha also
    // affect its children.
    renderer.SetColor(lk::misc::Color(modulate(current.r, m_Color.r), modulate(current.g, m_Color.g),
                                      modulate(current.b, m_Color.b), modulate(current.a, m_Color.a)));
    if (m_Flags & kClip)
    {
        const FloatVector size = GetSize();
        const FloatVector quad[4] = {{0.0f, 0.0f}, {size.x, 0.0f}, {size.x, size.y}, {0.0f, size.y}};
        renderer.ClipToQuad(quad);
    }
    if (m_RenderEffect)
        m_RenderEffect->Begin(renderer);
    // One copy serves both loops, so each PreRender gets its PostRender even if the list changes
    // while drawing. The second loop runs backwards, which nests the effects: the first to begin
    // is the last to end.
    const std::vector<EffectPtr> effects = m_Effects;
    for (const EffectPtr& effect : effects)
        effect->PreRender(*this, renderer);
    Draw(renderer);
    for (auto it = effects.rbegin(); it != effects.rend(); ++it)
        (*it)->PostRender(*this, renderer);
    // Read again: an effect that was not active may have been replaced while the widget drew.
    if (m_RenderEffect && m_RenderEffect->IsActive())
        m_RenderEffect->End(renderer);
    renderer.PopState();
}

// An override that does not call this draws no children.
void CBaseWidget::Draw(lk::graphics::CRenderer& renderer)
{
    if (IsDebugRender())
    {
        const lk::misc::Matrix3x3& m = m_Transform;
        // The row lengths are the scale along each axis. Dividing by them cancels the transform: a
        // width of 100 at scale 2 gives w = 50, which is drawn 100 long. A scale of 0 gives a
        // length of 0 instead of a division by zero.
        const float sx = std::sqrt(m.m11 * m.m11 + m.m12 * m.m12 + m.m13 * m.m13);
        const float sy = std::sqrt(m.m21 * m.m21 + m.m22 * m.m22 + m.m23 * m.m23);
        const FloatVector size = GetSize();
        const float w = sx > 0.0f ? size.x / sx : 0.0f;
        const float h = sy > 0.0f ? size.y / sy : 0.0f;
        const FloatVector corners[5] = {{0.0f, 0.0f}, {w, 0.0f}, {w, h}, {0.0f, h}, {0.0f, 0.0f}};
        for (int i = 0; i < 4; ++i)
            renderer.DrawLine(corners[i], corners[i + 1], m_Color);
    }
    const std::vector<WidgetPtr> children = m_Children;
    for (auto it = children.rbegin(); it != children.rend(); ++it)
    {
        // The hidden flag is tested here and not in RenderTree, so a direct RenderTree call draws
        // a hidden widget.
        if (!(*it)->IsHidden() && !IsOutsideDrawnArea(**it))
            (*it)->RenderTree(renderer);
    }
}

void CBaseWidget::SetDrawnArea(const FloatVector& origin, const FloatVector& size)
{
    // Stays in force until ClearDrawnArea or the next call, so a container that scrolls has to set
    // it again.
    m_HasDrawnArea = true;
    m_DrawnOrigin = origin;
    m_DrawnSize = size;
}

bool CBaseWidget::IsOutsideDrawnArea(const CBaseWidget& child) const
{
    if (!m_HasDrawnArea || !child.m_Children.empty() || !child.m_Effects.empty() || child.m_RenderEffect ||
        child.m_Transform != lk::misc::Matrix3x3())
        return false;
    const FloatVector at = child.m_Position;
    const FloatVector size = child.GetSize();
    // Touching an edge counts as outside: with an origin of 0 and a height of 100, a child at y
    // 100 is skipped, and so is one at -20 that is 20 high.
    return at.x >= m_DrawnOrigin.x + m_DrawnSize.x || at.y >= m_DrawnOrigin.y + m_DrawnSize.y ||
           at.x + size.x <= m_DrawnOrigin.x || at.y + size.y <= m_DrawnOrigin.y;
}

bool CBaseWidget::LoadFromTemplate(const lk::core::CSettingsGroup& node, const TemplateLoadContext* context)
{
    using lk::core::SettingsName;
    // Collects failures without stopping, so one bad value does not keep the later keys from being
    // read.
    bool ok = true;
    if (const auto* id = node.FindValue(SettingsName("id")); id && id->text.size() != 0 && m_UseTemplateId)
        SetId(lk::String<char, 88>(id->text.c_str()));
    // Starting from the current position lets a template that gives just one coordinate keep the
    // other.
    float x = m_Position.x;
    float y = m_Position.y;
    ReadFloat(node, "x", x, ok);
    ReadFloat(node, "y", y, ok);
    SetPositionXY(x, y);
    m_BasePosition = m_Position;
    if (const auto* color = node.FindValue(SettingsName("color")))
    {
        lk::misc::Color parsed;
        if (lk::misc::ParseColor(color->text.str(), parsed))
        {
            SetColor(parsed);
        }
        else
        {
            LK_LOG("gui", 3, "template '%s': \"color\" is not a colour: '%s'", node.GetName().c_str(),
                   color->text.c_str());
            ok = false;
        }
    }
    auto box = std::make_shared<CLayoutBox>(this);
    m_LayoutBox = box;
    // Load stands on the left of && so that it runs even when an earlier key has already failed.
    ok = box->Load(node, context, this) && ok;
    if (const auto* tip = node.FindValue(SettingsName("tool_tip_text")); tip && tip->text.size() != 0)
    {
        std::u16string text;
        if (lk::core::ParseSettingsValue(tip->text.str(), text))
            SetToolTipText(text);
    }
    // Just the exact text "true" sets the flag; other text does not clear one that is already set.
    if (node.GetValue(SettingsName("disabled")) == "true")
        AddFlags(kDisabled);
    if (node.GetValue(SettingsName("hidden")) == "true")
        AddFlags(kHidden);
    // An unknown name is logged by the registry and leaves the widget without a render effect.
    if (const auto* effect = node.FindValue(SettingsName("render_effect")))
        SetRenderEffect(lk::graphics::CRenderEffectsRegistry::Instance().Create(effect->text.str()));
    return ok;
}

// Base handlers: route to the children.
bool CBaseWidget::OnChar(char16_t ch, uint32_t modifiers, intptr_t raw, int /*pass*/)
{
    // A child's handler is called even if just a descendant asks for the event, so an override
    // that does not call the base cuts its subtree off from it.
    RouteKeyboard(kEventChar, [&](CWidget& c) { c.OnChar(ch, modifiers, raw, kBroadcastPass); });
    return false;
}

bool CBaseWidget::OnKeyDown(int32_t key, uint32_t modifiers, intptr_t raw, int /*pass*/)
{
    RouteKeyboard(kEventKeyDown, [&](CWidget& c) { c.OnKeyDown(key, modifiers, raw, kBroadcastPass); });
    return false;
}

bool CBaseWidget::OnKeyUp(int32_t key, uint32_t modifiers, intptr_t raw, int /*pass*/)
{
    RouteKeyboard(kEventKeyUp, [&](CWidget& c) { c.OnKeyUp(key, modifiers, raw, kBroadcastPass); });
    return false;
}

bool CBaseWidget::OnMouseMove(IntVector point, uint32_t modifiers, int pass)
{
    // This widget takes nothing itself: true means that a child did. The lambda receives the point
    // already converted to the child's space, and a child that falls back to this base handler
    // converts it again for its own children.
    return RoutePointer(kEventMouseMove, point, pass,
                        [&](CWidget& c, IntVector p, int s) { return c.OnMouseMove(p, modifiers, s); });
}

bool CBaseWidget::OnMouseDown(IntVector point, int32_t button, uint32_t modifiers, int pass)
{
    return RoutePointer(kEventMouseDown, point, pass,
                        [&](CWidget& c, IntVector p, int s) { return c.OnMouseDown(p, button, modifiers, s); });
}

bool CBaseWidget::OnMouseUp(IntVector point, int32_t button, uint32_t modifiers, int pass)
{
    return RoutePointer(kEventMouseUp, point, pass,
                        [&](CWidget& c, IntVector p, int s) { return c.OnMouseUp(p, button, modifiers, s); });
}

bool CBaseWidget::OnDoubleClick(IntVector point, uint32_t modifiers, int pass)
{
    return RoutePointer(kEventDoubleClick, point, pass,
                        [&](CWidget& c, IntVector p, int s) { return c.OnDoubleClick(p, modifiers, s); });
}

bool CBaseWidget::OnMouseWheel(IntVector point, int32_t steps, uint32_t modifiers, int pass)
{
    return RoutePointer(kEventMouseWheel, point, pass,
                        [&](CWidget& c, IntVector p, int s) { return c.OnMouseWheel(p, steps, modifiers, s); });
}

bool CBaseWidget::OnGestureBit200(IntVector point, int pass)
{
    return RoutePointer(kEventGesture200, point, pass,
                        [&](CWidget& c, IntVector p, int s) { return c.OnGestureBit200(p, s); });
}

bool CBaseWidget::OnGestureBit400(IntVector point, int pass)
{
    return RoutePointer(kEventGesture400, point, pass,
                        [&](CWidget& c, IntVector p, int s) { return c.OnGestureBit400(p, s); });
}

bool CBaseWidget::OnGestureBit800(IntVector point, int32_t value, int pass)
{
    // Just the point is converted on the way down; the gesture's other values are passed on
    // unchanged.
    return RoutePointer(kEventGesture800, point, pass,
                        [&](CWidget& c, IntVector p, int s) { return c.OnGestureBit800(p, value, s); });
}

bool CBaseWidget::OnGestureBit1000(IntVector point, int32_t value, int pass)
{
    return RoutePointer(kEventGesture1000, point, pass,
                        [&](CWidget& c, IntVector p, int s) { return c.OnGestureBit1000(p, value, s); });
}

bool CBaseWidget::OnGestureBit2000(IntVector point, float value, int32_t a, int32_t b, int pass)
{
    return RoutePointer(kEventGesture2000, point, pass,
                        [&](CWidget& c, IntVector p, int s) { return c.OnGestureBit2000(p, value, a, b, s); });
}

bool CBaseWidget::OnGestureBit4000(IntVector point, float value, int32_t a, int32_t b, int pass)
{
    return RoutePointer(kEventGesture4000, point, pass,
                        [&](CWidget& c, IntVector p, int s) { return c.OnGestureBit4000(p, value, a, b, s); });
}

bool CBaseWidget::OnDragGesture(IntVector point, float speed, int32_t phase, int pass)
{
    return RoutePointer(kEventDragGesture, point, pass,
                        [&](CWidget& c, IntVector p, int s) { return c.OnDragGesture(p, speed, phase, s); });
}

// CWidget

CWidget::CWidget(const lk::String<char, 88>& id, int32_t layer, uint32_t eventMask)
    : CBaseWidget(id), m_EventMask(eventMask), m_Layer(layer)
{
}

// The focused flag is not copied, so a clone starts without focus. It keeps its source's layer,
// and AddChild picks a new one just when that is 0.
CWidget::CWidget(const CWidget& source)
    : CBaseWidget(source), m_EventMask(source.m_EventMask), m_Anchors(source.m_Anchors), m_Layer(source.m_Layer)
{
}

// A derived class that does not override this is cloned as a plain CWidget.
WidgetPtr CWidget::Clone() const
{
    return new CWidget(*this);
}

// Adds positions up the parent chain without their transforms; the flag is not used here, just
// handed on to the parent.
FloatVector CWidget::GetAbsolutePosition(bool flag) const
{
    const FloatVector own = GetPosition(false);
    if (!GetParent())
        return own;
    const FloatVector parent = GetParent()->GetAbsolutePosition(flag);
    return {parent.x + own.x, parent.y + own.y};
}

void CWidget::SetFocus(CWidget* widget)
{
    // The request climbs until an ancestor overrides SetFocus; on a widget without a parent it is
    // dropped.
    if (GetParent())
        GetParent()->SetFocus(widget);
}

void CWidget::OnEvent(const std::string& name, CBaseWidget* sender)
{
    // The sender is passed on unchanged, so a handler higher up still learns which widget raised
    // the event.
    if (GetParent())
        GetParent()->OnEvent(name, sender);
}

void CWidget::NotifyParent(const char* name)
{
    if (CBaseWidget* parent = GetParent())
        parent->OnEvent(name, this);
}

void CWidget::SetLayer(int32_t layer)
{
    m_Layer = layer;
    // By default the parent just marks its list for sorting, so the new order appears after its
    // next UpdateTree or a forced SortChildren.
    if (GetParent())
        GetParent()->OnChildLayerChanged(this);
}

uint32_t CWidget::GetEventMaskDeep() const
{
    // Worked out anew by walking the subtree on each call. A widget asking for 0x2 with a child
    // asking for 0x8 gives 0xA.
    uint32_t mask = m_EventMask;
    for (const WidgetPtr& child : GetChildren())
        mask |= child->GetEventMaskDeep();
    return mask;
}

bool CWidget::LoadFromTemplate(const lk::core::CSettingsGroup& node, const TemplateLoadContext* context)
{
    bool ok = CBaseWidget::LoadFromTemplate(node, context);
    if (const auto* value = node.FindValue(lk::core::SettingsName("layer")))
    {
        int32_t layer = 0;
        if (!lk::core::ParseSettingsValue(value->text.str(), layer))
        {
            LK_LOG("gui", 3, "template '%s': \"layer\" is not a number: '%s'", node.GetName().c_str(),
                   value->text.c_str());
            return false;
        }
        // An unchanged layer is skipped so that the parent is not made to sort for nothing.
        if (layer != m_Layer)
            SetLayer(layer);
    }
    return ok;
}

// Needs the parent's new size to be in place already, as SetSizeEx ensures; the arguments are the
// size before the change.
void CWidget::OnParentResized(float oldWidth, float oldHeight)
{
    if (!GetParent())
        return;
    const FloatVector parent = GetParent()->GetSize();
    const FloatVector position = GetPosition(false);
    const FloatVector size = GetSize();
    // One axis: position p and extent e in a parent that went from old to now; near and far are its anchors.
    auto follow = [](float& p, float& e, float oldExtent, float now, bool nearAnchor, bool farAnchor) {
        // The margin is the old gap on the far side. For p = 150 and e = 40 in a parent going from
        // 200 to 300 it is 10. Both anchors stretch: e = 300 - 10 - 150 = 140. Far alone moves: p
        // = 300 - 10 - 40 = 250. Near alone changes nothing. Neither scales by 1.5: p = 225, e =
        // 60.
        const float margin = oldExtent - (e + p);
        if (nearAnchor && farAnchor)
        {
            e = now - margin - p;
        }
        else if (farAnchor)
        {
            p = now - margin - e;
        }
        else if (!nearAnchor && oldExtent != 0.0f)
        {
            // An empty parent gives no ratio to scale by: the widget stays as it is.
            p = now / oldExtent * p;
            e = now / oldExtent * e;
        }
    };
    float x = position.x;
    float y = position.y;
    float w = size.x;
    float h = size.y;
    follow(x, w, oldWidth, parent.x, (m_Anchors & kAnchorLeft) != 0, (m_Anchors & kAnchorRight) != 0);
    follow(y, h, oldHeight, parent.y, (m_Anchors & kAnchorTop) != 0, (m_Anchors & kAnchorBottom) != 0);
    // The setters are virtual, and SetSize also lays out the box and resizes this widget's own
    // children, so both are called just on a real change. The base position is not touched here.
    if (x != position.x || y != position.y)
        SetPositionXY(x, y);
    if (w != size.x || h != size.y)
        SetSize(w, h);
}
} // namespace lk::gui

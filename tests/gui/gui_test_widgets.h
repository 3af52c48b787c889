/*
 * The recording classes append one line of text per call to a journal the caller owns, so a test
 * can compare both the order and the arguments of calls across several objects sharing that
 * journal. They hold it by raw pointer, and their destructors write to it too, so it must outlive
 * them. The picture provider keeps textures in a map that GetTexture searches by name, and owns
 * the surfaces behind them. TemplateDocs parses two XML texts and links the second into the load
 * context handed to the template loader.
 */
#pragma once
// Widgets and a canvas that write what happens to them into a journal, pictures by name and template documents.
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "graphics/renderer.h"
#include "graphics/surface.h"
#include "graphics/texture.h"
#include "gui/base_widget.h"
#include "gui/window.h"
#include "res/image_asset_desc.h"

namespace lk::test
{
using Journal = std::vector<std::string>;

// Every input handler writes its entry before calling the base handler, so anything the base call
// adds to the journal comes after it.
class CRecordingWidget : public lk::gui::CWidget
{
public:
    // A null journal is accepted only for a widget that gets no input and has m_NoteUpdates off,
    // because those paths use the pointer unchecked.
    CRecordingWidget(Journal* journal, const char* name, int32_t layer = 0, uint32_t mask = 0)
        : CWidget(lk::String<char, 88>(name), layer, mask), m_Journal(journal), m_Name(name)
    {
    }
    ~CRecordingWidget() override
    {
        if (m_Journal)
            m_Journal->push_back("~" + m_Name);
    }

    bool OnMouseDown(lk::misc::IntVector p, int32_t button, uint32_t modifiers, int pass) override
    {
        Note("down", p, pass, std::to_string(button) + "," + std::to_string(modifiers));
        // The base handler stands first in the expression, so it runs even when m_Take is set; the
        // flag can only turn a false result into true, in whichever pass the call belongs to.
        return CWidget::OnMouseDown(p, button, modifiers, pass) || m_Take;
    }
    bool OnMouseUp(lk::misc::IntVector p, int32_t button, uint32_t modifiers, int pass) override
    {
        Note("up", p, pass, std::to_string(button) + "," + std::to_string(modifiers));
        return CWidget::OnMouseUp(p, button, modifiers, pass) || m_Take;
    }
    bool OnMouseMove(lk::misc::IntVector p, uint32_t modifiers, int pass) override
    {
        Note("move", p, pass, std::to_string(modifiers));
        return CWidget::OnMouseMove(p, modifiers, pass) || m_Take;
    }
    bool OnDoubleClick(lk::misc::IntVector p, uint32_t modifiers, int pass) override
    {
        Note("dbl", p, pass, std::to_string(modifiers));
        return CWidget::OnDoubleClick(p, modifiers, pass) || m_Take;
    }
    bool OnMouseWheel(lk::misc::IntVector p, int32_t steps, uint32_t modifiers, int pass) override
    {
        Note("wheel", p, pass, std::to_string(steps) + "," + std::to_string(modifiers));
        return CWidget::OnMouseWheel(p, steps, modifiers, pass) || m_Take;
    }
    bool OnDragGesture(lk::misc::IntVector p, float speed, int32_t phase, int pass) override
    {
        // The phase is written before the speed, the reverse of the parameter order, and
        // std::to_string gives a float six decimals: phase 2 at speed 1.5 ends the entry with
        // "2,1.500000".
        Note("drag", p, pass, std::to_string(phase) + "," + std::to_string(speed));
        return CWidget::OnDragGesture(p, speed, phase, pass) || m_Take;
    }
    bool OnKeyDown(int32_t key, uint32_t modifiers, intptr_t raw, int pass) override
    {
        // Keys have no pointer position, so an empty vector fills that slot and the entry keeps
        // the common format. m_Take has no say in the key and character handlers; the base result
        // is returned as it is.
        Note("key", {}, pass, std::to_string(key) + "," + std::to_string(modifiers));
        return CWidget::OnKeyDown(key, modifiers, raw, pass);
    }
    bool OnKeyUp(int32_t key, uint32_t modifiers, intptr_t raw, int pass) override
    {
        Note("keyup", {}, pass, std::to_string(key) + "," + std::to_string(modifiers));
        return CWidget::OnKeyUp(key, modifiers, raw, pass);
    }
    bool OnChar(char16_t ch, uint32_t modifiers, intptr_t raw, int pass) override
    {
        // The character is logged as its code number, so u'A' appears as 65.
        Note("char", {}, pass, std::to_string(static_cast<int>(ch)));
        return CWidget::OnChar(ch, modifiers, raw, pass);
    }
    void OnUpdate() override
    {
        if (m_NoteUpdates)
            m_Journal->push_back("update " + m_Name);
        // The flag is raised from inside the update, after the note, which lets a test close a
        // widget while its tree is being updated.
        if (m_CloseOnUpdate)
            AddFlags(kClosed);
    }

    bool m_Take = false;
    bool m_NoteUpdates = false;
    bool m_CloseOnUpdate = false;

private:
    // For a widget named "a", a press at (5, 6) in pass 0 with button 1 and modifiers 0 gives "a
    // down 5,6 p0 1,0".
    void Note(const char* what, lk::misc::IntVector p, int pass, const std::string& args)
    {
        m_Journal->push_back(m_Name + " " + what + " " + std::to_string(p.x) + "," + std::to_string(p.y) + " p" +
                             std::to_string(pass) + " " + args);
    }

    Journal* m_Journal;
    std::string m_Name;
};

// A widget that fills its rectangle with one colour under its children.
class CBoxWidget : public lk::gui::CWidget
{
public:
    CBoxWidget(float x, float y, float w, float h, lk::misc::Color fill) : m_Fill(fill)
    {
        SetPositionXY(x, y);
        SetSize(w, h);
    }
    void Draw(lk::graphics::CRenderer& canvas) override
    {
        const lk::misc::FloatVector size = GetSize();
        // Corners run around the rectangle from the widget's own origin; the position is not added
        // here. A 200 x 100 box gives (0,0), (200,0), (200,100), (0,100).
        const lk::misc::FloatVector quad[4] = {{0, 0}, {size.x, 0}, {size.x, size.y}, {0, size.y}};
        canvas.FillQuad(quad, m_Fill);
        CWidget::Draw(canvas);
    }

    lk::misc::Color m_Fill;
};

// OnUpdate and Draw record first and then continue into CWindow, while OnShow, OnHide and OnEvent
// only record and replace the base behaviour.
class CRecordingWindow : public lk::gui::CWindow
{
public:
    CRecordingWindow(Journal* journal, const char* name) : CWindow(lk::String<char, 88>(name)), m_Journal(journal) {}
    ~CRecordingWindow() override { m_Journal->push_back(std::string("~") + GetId().c_str()); }
    void OnShow() override { m_Journal->push_back(std::string("show ") + GetId().c_str()); }
    bool OnHide() override
    {
        m_Journal->push_back(std::string("hide ") + GetId().c_str());
        return true;
    }
    void OnUpdate() override
    {
        m_Journal->push_back(std::string("update ") + GetId().c_str());
        CWindow::OnUpdate();
    }
    void Draw(lk::graphics::CRenderer& renderer) override
    {
        m_Journal->push_back(std::string("draw ") + GetId().c_str());
        CWindow::Draw(renderer);
    }
    void OnEvent(const std::string& name, lk::gui::CBaseWidget* sender) override
    {
        // The sender is dereferenced for its id, so events sent to this window need a non-null
        // one.
        m_Journal->push_back(std::string("event ") + name + " from " + sender->GetId().c_str());
    }

private:
    Journal* m_Journal;
};

// Pictures by name, as the graphics factory would hand them out: with only their sizes, or with a surface that
// keeps the given pixels (0xAARRGGBB) for hit tests and drawing.
class CImageSizes : public lk::graphics::ITextureProvider
{
public:
    // Adding a name again destroys the earlier texture, so pointers already obtained for that name
    // through GetTexture become invalid.
    void Add(const char* name, int16_t width, int16_t height)
    {
        m_Textures[name] = std::make_unique<lk::graphics::CTexture>(nullptr, Desc(name, width, height), nullptr);
    }
    void AddPixels(const char* name, int16_t width, int16_t height, const std::vector<uint32_t>& pixels)
    {
        auto surface =
            std::make_unique<lk::graphics::CSurface>(static_cast<uint16_t>(width), static_cast<uint16_t>(height), 0, 1);
        // The byte count comes from the vector, which should hold width times height pixels: 40 x
        // 20 is 800 pixels or 3200 bytes.
        surface->SetKeepPixels(true, pixels.data(), pixels.size() * sizeof(uint32_t));
        m_Textures[name] = std::make_unique<lk::graphics::CTexture>(surface.get(), Desc(name, width, height), nullptr);
        // Moving the unique_ptr leaves the surface at its address, so the raw pointer given to the
        // texture stays valid even when the vector grows.
        m_Surfaces.push_back(std::move(surface));
    }
    // A picture uploaded to the device (which must exist) without a pixel copy, as packages leave theirs.
    bool AddUploaded(const char* name, int16_t width, int16_t height, const std::vector<uint32_t>& pixels)
    {
        auto surface =
            std::make_unique<lk::graphics::CSurface>(static_cast<uint16_t>(width), static_cast<uint16_t>(height), 0, 1);
        surface->AllocPixels();
        std::memcpy(surface->GetPixels(), pixels.data(), pixels.size() * sizeof(uint32_t));
        // The upload must come before FreePixels, which drops its source. The result is kept until
        // the end, so a failed upload still registers the picture and is reported to the caller.
        const bool uploaded = surface->Upload();
        surface->FreePixels();
        m_Textures[name] = std::make_unique<lk::graphics::CTexture>(surface.get(), Desc(name, width, height), nullptr);
        m_Surfaces.push_back(std::move(surface));
        return uploaded;
    }
    lk::graphics::CTexture* GetTexture(const lk::String<char, 88>& id) override
    {
        // The match is exact, and an unknown name yields null. The returned texture still belongs
        // to the map.
        const auto found = m_Textures.find(id.c_str());
        return found != m_Textures.end() ? found->second.get() : nullptr;
    }

private:
    static std::shared_ptr<lk::res::CImageAssetDesc> Desc(const char* name, int16_t width, int16_t height)
    {
        auto desc = std::make_shared<lk::res::CImageAssetDesc>("Image", name, "en");
        desc->m_ImageSize.m_Width = width;
        desc->m_ImageSize.m_Height = height;
        return desc;
    }

    // Surfaces outlive the handles that refer to them.
    std::vector<std::unique_ptr<lk::graphics::CSurface>> m_Surfaces;
    // Declared after the surfaces because members are destroyed in reverse order, so the textures
    // go first.
    std::map<std::string, std::unique_ptr<lk::graphics::CTexture>> m_Textures;
};

// A widget tree and the templates it loads from, both given as XML text.
struct TemplateDocs
{
    // The context points at a group obtained from the templates member, so this object has to stay
    // alive and in place while the context is used.
    lk::core::CSettings element;
    lk::core::CSettings templates;
    lk::gui::TemplateLoadContext context;

    TemplateDocs(const std::string& elementXml, const std::string& templatesXml)
    {
        const std::string header = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
        // A constructor cannot use googletest's fatal assertions, so a malformed text marks the
        // test as failed and construction goes on.
        EXPECT_TRUE(element.LoadXmlString((header + elementXml).c_str()));
        EXPECT_TRUE(templates.LoadXmlString((header + templatesXml).c_str()));
        context.templates = &templates.GetFirstGroup();
    }
    const lk::core::CSettingsGroup& Element() const { return element.GetFirstGroup(); }
};
} // namespace lk::test

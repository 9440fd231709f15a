/*
 * Keeps a row of buttons addressed by the order in which they were added. Draw walks the row and
 * moves x on by what each button returns; the positions stored on the way are what GetButtonAt
 * searches. After a change of scale or visibility the row needs another Draw before hits match the
 * new layout.
 */
#include "Canvas/kbCanvasButtonHandler.h"

#include <wx/graphics.h>

#include "Canvas/kbCanvasButton.h"

kbCanvasButtonHandler::~kbCanvasButtonHandler()
{
    // The list holds raw pointers, so each button must come from new and be added only once.
    for (kbCanvasButton* b : m_Buttons)
    {
        delete b;
    }
}

void kbCanvasButtonHandler::AddButton(kbCanvasButton* button)
{
    if (button == nullptr)
    {
        return;
    }
    button->m_Scale = m_Scale;
    m_Buttons.push_back(button);
}

void kbCanvasButtonHandler::SetScale(float scale)
{
    m_Scale = scale;
    for (kbCanvasButton* b : m_Buttons)
    {
        b->m_Scale = scale;
    }
}

kbCanvasButton* kbCanvasButtonHandler::GetButton(int index) const
{
    if (index < 0 || static_cast<size_t>(index) >= m_Buttons.size())
    {
        return nullptr;
    }
    return m_Buttons[static_cast<size_t>(index)];
}

void kbCanvasButtonHandler::SetButtonLabel(int index, const wxString& text)
{
    if (kbCanvasButton* b = GetButton(index))
    {
        b->m_Label = text;
    }
}

void kbCanvasButtonHandler::ShowButton(int index, bool visible)
{
    if (kbCanvasButton* b = GetButton(index))
    {
        b->m_Visible = visible;
        if (!visible)
        {
            // A button shown again then gets no hits at its old place until the next draw.
            b->m_Drawn = false;
        }
    }
}

wxPoint kbCanvasButtonHandler::GetButtonPosition(int index) const
{
    if (const kbCanvasButton* b = GetButton(index))
    {
        return wxPoint(b->m_LastX, b->m_LastY);
    }
    return wxPoint(0, 0);
}

int kbCanvasButtonHandler::GetButtonAt(int px, int py) const
{
    for (size_t i = 0; i < m_Buttons.size(); ++i)
    {
        const kbCanvasButton* b = m_Buttons[i];
        // Only buttons on the picture answer: a hidden or never drawn one is not there.
        if (b->m_Visible && b->m_Drawn && b->Contains(px, py))
        {
            return static_cast<int>(i);
        }
    }
    return -1;
}

double kbCanvasButtonHandler::DrawButton(double x, double y, kbCanvasButton* button,
                                         wxGraphicsContext* gc)
{
    // Without a valid colour pictograms are drawn in white, which shows on their black square.
    return button != nullptr ? button->Draw(x, y, gc, m_Colour.IsOk() ? m_Colour : *wxWHITE) : 0.0;
}

void kbCanvasButtonHandler::Draw(double x, double y, wxGraphicsContext* gc)
{
    m_OriginX = x;
    m_OriginY = y;
    if (gc != nullptr)
    {
        gc->PushState();
        gc->SetFont(m_Font.IsOk() ? m_Font : *wxNORMAL_FONT, m_Colour.IsOk() ? m_Colour : *wxBLACK);
    }
    for (kbCanvasButton* b : m_Buttons)
    {
        const double w = DrawButton(x, y, b, gc);
        if (w != 0.0)
        {
            // The fraction of the width is dropped but that of the gap is kept: from x = 10, a 24
            // pixel button at scale 1.5 puts the next at 38.5. A zero advance, as from a hidden
            // button, adds no gap.
            x = x + static_cast<int>(w) + 3.0 * m_Scale;
        }
    }
    if (gc != nullptr)
    {
        gc->PopState();
    }
}

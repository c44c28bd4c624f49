#pragma once

#include "document/FrequencyBand.h"
#include "document/ui/BellvaneDoc.h"

#include <QByteArray>
#include <QPointer>
#include <QWidget>

// The correlation settings a correlation frame shows on its bars: the choice
// lists (Resolution, Window Type, Active Filter, Overlap), the band edits and
// the graph-type buttons, and the values last exchanged with them. Views read
// the bar through it before a correlation and write the worker's values back
// after one. It is not a window: the frame that derives from it owns the two
// bars it addresses.
//
// Every exchange takes a direction: `read` true takes the control's state
// into the value, false puts the value into the control.
class CCorrelationSettingsBar
{
public:
    CCorrelationSettingsBar();
    virtual ~CCorrelationSettingsBar();

    // The list entries, inserted at fixed positions.
    void FillChoices();

    // Overlap list entries 0 ... 3 stand for 0, 25, 50 and 75 percent. False
    // (value or selection unchanged) for no selection or another percentage.
    bool ExchangeOverlap(bool read, int controlId, qint16& percent);
    // The Distance ... Sampled Data buttons; Auto Spectrum is the frame's to
    // keep. Reading keeps the value when none of the five is pressed.
    bool ExchangeGraphType(bool read, int& graphType);
    // A list's selection index, -1 for none.
    bool ExchangeSelection(bool read, int controlId, int& index);
    // Reading gives the selected entry's text; writing selects the first
    // entry that begins with the text. Texts are Windows-1252 bytes.
    bool ExchangeComboText(bool read, int controlId, QByteArray& text);
    bool AddComboString(int controlId, const QByteArray& text);
    // A 16-bit signed whole number in an edit; text that is no such number
    // leaves the value as it was.
    bool ExchangeEditNumber(bool read, int controlId, qint32& value);
    // Overlap, window type, active filter, resolution and the band; false
    // when the overlap exchange failed (the others are exchanged anyway).
    bool ExchangeSettings(bool read);

    QWidget* GetSettingsBar() const { return m_settingsBar; }
    QWidget* GetGraphTypeBar() const { return m_graphTypeBar; }
    bool IsSettingsBarShown() const { return m_settingsBarShown; }

    FrequencyBand GetBand() const { return m_band; }
    void SetBand(FrequencyBand band) { m_band = band; }
    qint16 GetOverlap() const { return m_overlap; }
    void SetOverlap(qint16 percent) { m_overlap = percent; }
    int GetWindowType() const { return m_windowType; }
    void SetWindowType(int type) { m_windowType = type; }
    int GetActiveFilter() const { return m_activeFilter; }
    void SetActiveFilter(int filter) { m_activeFilter = filter; }
    int GetResolution() const { return m_resolution; }
    void SetResolution(int resolution) { m_resolution = resolution; }
    int GetGraphType() const { return m_graphType; }
    void SetGraphType(int type) { m_graphType = type; }
    CBellvaneDoc* GetDocument() const { return m_document; }
    bool IsClosing() const { return m_closing; }

protected:
    QPointer<QWidget> m_settingsBar;
    QPointer<QWidget> m_graphTypeBar;
    bool m_settingsBarShown = true;
    FrequencyBand m_band;
    qint16 m_overlap = 0;
    int m_windowType = 0;
    int m_activeFilter = 0;
    int m_resolution = 0;
    int m_graphType = 0;
    QPointer<CBellvaneDoc> m_document;
    bool m_closing = false;
};

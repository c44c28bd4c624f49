/*
 * Edits a copy of the graph style block. The constructor copies the block from the settings,
 * builds the controls and then fills the samples and font captions, which are found by number and
 * so must exist first. The style, font and defaults buttons change only the copy and redraw what
 * shows it. Validate reads the two override boxes, and OnOK puts them into the block and stores it
 * as a whole, so leaving the page without OK changes no setting.
 */
#include "app/ui/GraphColoursPage.h"

#include "app/ui/AppWords.h"
#include "app/ui/GraphLineStyleDlg.h"
#include "app/ui/LineStyleSample.h"
#include "common/AppSettings.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/MessageService.h"

#include <QCheckBox>
#include <QFontDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QPushButton>

#include <algorithm>
#include <cstdlib>

namespace {

constexpr int kLineCount = 8;
constexpr int kBlack = 0;
constexpr int kWordGroup = 578;
constexpr int kWordLine = 579;
constexpr int kWordFirstElement = 580; // background, axes, grid, limit, current, secondary
constexpr int kWordUseStyle = 586;
constexpr int kWordDefaults = 587;
constexpr int kWordAxisFont = 588;
constexpr int kWordTextFont = 589;
constexpr int kWordDefaultsQuestion = 590;
constexpr int kWordDefaultsCaption = 591;
// The axes have a colour to choose but no width that this page reads or stores, so their sample
// and chooser show this fixed one.
constexpr int kAxisWidth = 2;

void ShowSample(CLineStyleSample* sample, int colour, int width, int style, int background, int mode)
{
    sample->SetLineColourIndex(colour, false);
    sample->SetBackground(background, mode, false);
    sample->SetLineWidth(width, false);
    sample->SetPenStyle(style, true);
}

QString FaceNameOf(const GraphFont& font)
{
    return QString::fromLatin1(font.FaceName());
}

}

// The two override flags are held beside the block: Validate fills them from the check boxes and
// OnOK writes them back into it.
CGraphColoursPage::CGraphColoursPage(QWidget* parent)
    : COptionsPage(kDialogId, parent), m_block(GetAppSettings()->GetGraphStyles()),
      m_currentOverride(m_block.currentSeriesOverride), m_secondaryOverride(m_block.secondSeriesOverride)
{
    BuildControls();
    ShowSamples();
    ShowFontButtons();
}

void CGraphColoursPage::BuildControls()
{
    auto* group = AddGroup(1363, kWordGroup);
    auto* grid = new QGridLayout(group);
    // Folds the 14 rows into two blocks of seven. Row 9, for example, lands in grid row 9 % 7 = 2
    // and, as 9 / 7 = 1, in columns 2 and 3, while rows 0 to 6 use columns 0 and 1.
    const auto addRow = [&](int row, int button, const QString& text, int sample) {
        QPushButton* push = AddButton(button, text + QStringLiteral("..."));
        auto* preview = Numbered(sample, new CLineStyleSample(group));
        preview->setMinimumSize(70, 18);
        grid->addWidget(push, row % 7, (row / 7) * 2);
        grid->addWidget(preview, row % 7, (row / 7) * 2 + 1);
        // The button number is captured by value, because the slot runs long after addRow has
        // returned.
        connect(push, &QPushButton::clicked, this, [this, button] { OnStyleButton(button); });
    };
    for (int n = 0; n < kLineCount; ++n)
        addRow(n, kFirstLineButton + n, AppWord(kWordLine).replace(QLatin1String("%d"), QString::number(n + 1)),
               kFirstLineSample + n);
    // Must keep the order of the element words and of the buttons counted up from
    // kBackgroundButton, since the loop below uses one index for all three.
    const int elementSamples[] = {kBackgroundSample, kAxisSample, kGridSample, kLimitSample, kCurrentSample,
                                  kSecondarySample};
    for (int i = 0; i < 6; ++i)
        addRow(kLineCount + i, kBackgroundButton + i, AppWord(kWordFirstElement + i), elementSamples[i]);
    // Beside the current and secondary graphs' rows: whether their own
    // style is used at all.
    grid->addWidget(AddCheckBox(kCurrentBox, kWordUseStyle, m_currentOverride != 0), 5, 4);
    // The secondary graph is row 8 + 5 = 13, which addRow put in grid row 13 % 7 = 6; the current
    // graph's row 12 is in 5. Column 4 is the first one free to the right of both blocks.
    grid->addWidget(AddCheckBox(kSecondaryBox, kWordUseStyle, m_secondaryOverride != 0), 6, 4);

    // Both font buttons start without a caption, as ShowFontButtons writes it together with the
    // face name.
    QPushButton* axisFont = AddButton(kAxisFontButton, QString());
    QPushButton* textFont = AddButton(kTextFontButton, QString());
    QPushButton* defaults = AddButton(kDefaultsButton, AppWord(kWordDefaults));
    connect(axisFont, &QPushButton::clicked, this, [this] { OnFontButton(true); });
    connect(textFont, &QPushButton::clicked, this, [this] { OnFontButton(false); });
    connect(defaults, &QPushButton::clicked, this, &CGraphColoursPage::OnDefaults);
    auto* layout = new QGridLayout(this);
    layout->addWidget(group, 0, 0, 1, 3);
    layout->addWidget(axisFont, 1, 0);
    layout->addWidget(textFont, 1, 1);
    layout->addWidget(defaults, 1, 2);
    layout->setRowStretch(2, 1);
}

// Redraws every sample, not just the one edited, because all of them are drawn over the background
// colour and style and a change there shows in each.
void CGraphColoursPage::ShowSamples()
{
    const int background = m_block.backgroundColour;
    const int mode = m_block.plotBackgroundStyle;
    for (int n = 0; n < kLineCount; ++n)
        ShowSample(FindControl<CLineStyleSample>(kFirstLineSample + n), m_block.lineColours[n], m_block.lineWidths[n],
                   m_block.lineStyles[n], background, mode);
    ShowSample(FindControl<CLineStyleSample>(kBackgroundSample), background, 0, CLineStyleSample::kSolid, background,
               mode);
    // The field names do not match the elements: the axes take textColour, while the limit line
    // below takes the fields named after the axis. OnStyleButton pairs them in the same way, and
    // the two places must agree.
    ShowSample(FindControl<CLineStyleSample>(kAxisSample), m_block.textColour, kAxisWidth, CLineStyleSample::kSolid,
               background, mode);
    ShowSample(FindControl<CLineStyleSample>(kGridSample), m_block.gridColour, m_block.gridLineWidth,
               m_block.gridLineStyle, background, mode);
    ShowSample(FindControl<CLineStyleSample>(kLimitSample), m_block.axisColour, m_block.axisLineWidth,
               m_block.axisLineStyle, background, mode);
    // Black stands in for the series colours, which the current and secondary graphs keep and this
    // page does not set for them.
    ShowSample(FindControl<CLineStyleSample>(kCurrentSample), kBlack, m_block.currentSeriesLineWidth,
               m_block.currentSeriesLineStyle, background, mode);
    ShowSample(FindControl<CLineStyleSample>(kSecondarySample), kBlack, m_block.secondSeriesLineWidth,
               m_block.secondSeriesLineStyle, background, mode);
}

void CGraphColoursPage::ShowFontButtons()
{
    FindControl<QPushButton>(kAxisFontButton)
        ->setText(QStringLiteral("%1 (%2)").arg(AppWord(kWordAxisFont), FaceNameOf(m_block.axisFont)));
    FindControl<QPushButton>(kTextFontButton)
        ->setText(QStringLiteral("%1 (%2)").arg(AppWord(kWordTextFont), FaceNameOf(m_block.textFont)));
}

// Describes the pressed button's element by pointers to the fields it may change and by the values
// to show, runs the chooser, and writes the results back through the pointers. A null pointer
// means that the element does not store that property.
void CGraphColoursPage::OnStyleButton(int button)
{
    // Which fields the chooser starts from and what it may change.
    struct Element
    {
        quint8* colour = nullptr;
        quint8* width = nullptr;
        quint8* style = nullptr;
        // The shown values are kept apart from the pointers, because the chooser needs a value
        // even where nothing is stored, such as black for the current graph.
        int shownColour = 0;
        int shownWidth = 0;
        int shownStyle = 0;
        int gradientMode = 0;
        CGraphLineStyleDlg::Permissions permissions;
    };
    GraphStyleBlock& b = m_block;
    const int background = b.backgroundColour;
    Element e;
    QString title;
    if (button >= kFirstLineButton && button < kFirstLineButton + kLineCount) {
        // The buttons of the numbered lines are consecutive, so the distance from the first is the
        // index into the arrays; the title counts from 1.
        const int n = button - kFirstLineButton;
        e = {&b.lineColours[n], &b.lineWidths[n], &b.lineStyles[n], b.lineColours[n], b.lineWidths[n],
             b.lineStyles[n], b.plotBackgroundStyle, {true, true, false}};
        title = AppWord(kWordLine).replace(QLatin1String("%d"), QString::number(n + 1));
    } else {
        title = AppWord(kWordFirstElement + button - kBackgroundButton);
        switch (button) {
        case kBackgroundButton:
            e = {&b.backgroundColour, nullptr, nullptr, background, 0, 0, b.plotBackgroundStyle, {true, false, true}};
            break;
        case kAxisButton:
            // With no width or style pointer, only the colour from the chooser is kept for the
            // axes.
            e = {&b.textColour, nullptr, nullptr, b.textColour, kAxisWidth, 0, 0, {true, false, false}};
            break;
        case kGridButton:
            e = {&b.gridColour, &b.gridLineWidth, &b.gridLineStyle, b.gridColour, b.gridLineWidth, b.gridLineStyle,
                 b.plotBackgroundStyle, {true, true, false}};
            break;
        case kLimitButton:
            e = {&b.axisColour, &b.axisLineWidth, &b.axisLineStyle, b.axisColour, b.axisLineWidth, b.axisLineStyle,
                 b.plotBackgroundStyle, {true, true, false}};
            break;
        case kCurrentButton:
            // The current and secondary graphs keep their series' colours;
            // only their line is chosen here.
            e = {nullptr, &b.currentSeriesLineWidth, &b.currentSeriesLineStyle, kBlack, b.currentSeriesLineWidth,
                 b.currentSeriesLineStyle, 0, {true, true, false}};
            break;
        case kSecondaryButton:
            e = {nullptr, &b.secondSeriesLineWidth, &b.secondSeriesLineStyle, kBlack, b.secondSeriesLineWidth,
                 b.secondSeriesLineStyle, 0, {true, true, false}};
            break;
        default:
            // A number that belongs to no element ends here, before a chooser is opened with empty
            // values.
            return;
        }
    }
    // The background chooser shows the background as its line colour over
    // palette colour 0, so that its gradient can be seen.
    const int shownBackground = button == kBackgroundButton ? 0 : background;
    CGraphLineStyleDlg dialog(title, e.shownColour, e.shownWidth, e.shownStyle, shownBackground, e.gradientMode,
                              e.permissions, this);
    // Nothing has been written through the pointers yet, so a cancel leaves the block as it was.
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The block holds these values as bytes, hence the casts. For the current and secondary graphs
    // the pointer is null and the chooser's colour is dropped.
    if (e.colour)
        *e.colour = quint8(dialog.GetLineColourIndex());
    if (e.width)
        *e.width = quint8(dialog.GetLineWidth());
    if (e.style)
        *e.style = quint8(dialog.GetPenStyle());
    // Other elements may be given the gradient mode for display, but only the background's chooser
    // may change it.
    if (button == kBackgroundButton)
        b.plotBackgroundStyle = quint8(dialog.GetGradientMode());
    ShowSamples();
}

void CGraphColoursPage::OnFontButton(bool axis)
{
    // A reference into the block, so the assignments below change the page's copy directly.
    GraphFont& font = axis ? m_block.axisFont : m_block.textFont;
    QFont initial(FaceNameOf(font));
    // The height may be negative or zero, but Qt wants a positive pixel size: -12 becomes 12 and 0
    // becomes 1.
    initial.setPixelSize(std::max(1, std::abs(font.height)));
    // A weight of 0 is taken as 400, the normal weight, and others are held within Qt's range:
    // 1200 becomes 1000.
    initial.setWeight(QFont::Weight(std::clamp(font.weight == 0 ? 400 : font.weight, 1, 1000)));
    initial.setItalic(font.italic != 0);
    initial.setUnderline(font.underline != 0);
    initial.setStrikeOut(font.strikeOut != 0);
    bool chosen = false;
    const QFont result = QFontDialog::getFont(&chosen, initial, this);
    if (!chosen)
        return;
    // QFont carries no character set, so the old one is saved before the reset below clears the
    // structure and is put back afterwards.
    const quint8 charSet = font.charSet;
    font = GraphFont{};
    // pixelSize is -1 for a font given in points, so the size is converted at 96 dots per inch: 9
    // points give 9 * 96 / 72 = 12 pixels.
    font.height = result.pixelSize() > 0 ? result.pixelSize() : qRound(result.pointSizeF() * 96.0 / 72.0);
    font.weight = result.weight();
    font.italic = result.italic() ? 1 : 0;
    font.underline = result.underline() ? 1 : 0;
    font.strikeOut = result.strikeOut() ? 1 : 0;
    font.charSet = charSet;
    font.SetFaceName(result.family().toLatin1());
    ShowFontButtons();
}

// Asks first, because choices made on this page would be overwritten. The defaults go into the
// page's copy and reach the settings only through OnOK.
void CGraphColoursPage::OnDefaults()
{
    if (tw::ui::messageService().showMessage(AppWord(kWordDefaultsCaption), AppWord(kWordDefaultsQuestion),
                                             tw::ui::MessageButtons::OkCancel, tw::ui::MessageIcon::Warning, this)
        != tw::ui::IDOK)
        return;
    CAppSettings::SetDefaultGraphColours(m_block);
    CAppSettings::SetDefaultGraphFonts(m_block);
    // Styles and fonts were both replaced, so the samples and the font captions both need
    // refreshing.
    ShowSamples();
    ShowFontButtons();
}

bool CGraphColoursPage::Validate()
{
    // Only the check boxes need reading here; the other controls' handlers have already put their
    // results into the block.
    tw::ui::DataExchange exchange(true);
    exchange.check(FindControl<QCheckBox>(kCurrentBox), m_currentOverride);
    exchange.check(FindControl<QCheckBox>(kSecondaryBox), m_secondaryOverride);
    return !exchange.failed();
}

void CGraphColoursPage::OnOK()
{
    // Any non-zero state is stored as 1, so the block holds plain 0 or 1 flags. Both must be set
    // before the block is handed over below.
    m_block.currentSeriesOverride = m_currentOverride ? 1 : 0;
    m_block.secondSeriesOverride = m_secondaryOverride ? 1 : 0;
    GetAppSettings()->SetGraphStyles(m_block);
}

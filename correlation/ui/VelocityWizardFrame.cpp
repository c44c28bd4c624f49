/*
 * Runs a two-page wizard that measures the velocity of sound on one pair of loggers and uses it to
 * place a leak on the neighbouring pair. Create builds both pages and the graphs once, then fills
 * page 1 from the job. Next on page 1 runs Calculate, and only its success leads to page 2, which
 * reads m_velocity, m_velocityFromBC and the correlations in m_dialogs. A pair without an entry in
 * m_dialogs was not correlated, and its graph and texts stay out. From page 2, Next or a double
 * click on a graph opens a full correlation window.
 */
#include "correlation/ui/VelocityWizardFrame.h"

#include "common/AppSettings.h"
#include "common/ResourceIcon.h"
#include "common/WordTable.h"
#include "correlation/ui/CorrelationFrame.h"
#include "correlation/ui/CorrelationProgressDlg.h"
#include "correlation/ui/CorrelationTemplate.h"
#include "correlation/ui/CorrelationWindowServices.h"
#include "correlation/ui/JobWindowClose.h"
#include "correlation/ui/VelocityWizardChart.h"
#include "correlation/ui/VelocityWizardView.h"
#include "document/LoggerIterator.h"
#include "document/PipeDatabase.h"
#include "document/PipeMaterialTbl.h"
#include "document/ui/BellvaneDoc.h"
#include "platform/docview/DocTemplate.h"
#include "platform/odbc/DatabaseException.h"
#include "platform/text/CheckedFormat.h"
#include "platform/text/Cp1252.h"
#include "platform/ui/WindowPlacement.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QStyle>
#include <QTextEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

using Calculation = CVelocityWizardCalculation;

namespace {

constexpr int kWindowIcon = 159;

constexpr int kWordAnyMaterial = 678;
// The mode names are consecutive words: mode 0 reads word 696 and mode 4 reads word 700. A new
// mode needs its word next in the table.
constexpr int kFirstModeWord = 696;
constexpr int kModeCount = 5;
// Double clicks on a graph: two presses in the same second of the clock and
// less than this many pixels apart.
constexpr int kDoubleClickDistance = 3;

// Without a word table the result is kMissingText, so callers need no test of their own.
QString Word(int number)
{
    const CWordTable* words = GetWordTable();
    return words ? words->GetDisplayString(number) : QString::fromLatin1(CWordTable::kMissingText);
}

// Looks for a descendant of the page that has both the id as its name and the type T. A control of
// another type gives null, and InitPage1 and GetControlText use that to find out what kind of
// control an id belongs to.
template <typename T>
T* Control(const QWidget* page, int id)
{
    return page ? page->findChild<T*>(QString::number(id)) : nullptr;
}

// Controls are found by their id, kept as their object name.
template <typename T>
T* AddControl(int id, T* control)
{
    control->setObjectName(QString::number(id));
    return control;
}

QTextEdit* NewGuidance(int id, QWidget* page)
{
    auto* text = AddControl(id, new QTextEdit(page));
    text->setReadOnly(true);
    text->setWordWrapMode(QTextOption::WordWrap);
    return text;
}

// Guidance breaks its lines between words only: the box is at least as wide
// as its longest word, beside the scroll bar it may need.
void SetGuidance(QTextEdit& box, const QString& text)
{
    box.setPlainText(text);
    int widest = 0;
    for (const QString& word : text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
        widest = std::max(widest, box.fontMetrics().horizontalAdvance(word));
    // Document margin and frame count on both sides. A longest word of 80 pixels with a margin of
    // 4, a frame of 1 and a scroll bar of 16 gives 80 + 8 + 2 + 16 = 106.
    const int margins = 2 * int(std::ceil(box.document()->documentMargin())) + 2 * box.frameWidth() +
                        box.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &box);
    box.setMinimumWidth(widest + margins);
}

QByteArray LengthText(float length)
{
    QByteArray text;
    CDataConvert::FormatLength(length, text);
    return text;
}

}

CVelocityWizardFrame::CVelocityWizardFrame(QWidget* parent)
    : tw::docview::Frame(parent), m_document(GetCurrentDocument())
{
    setWindowIcon(ResourceIcon(QStringLiteral("tidewhirl"), kWindowIcon));
}

CVelocityWizardFrame::~CVelocityWizardFrame()
{
    // The correlations end before the graphs and pages that show them go.
    for (auto& dialog : m_dialogs)
        dialog.reset();
}

std::unique_ptr<tw::docview::DocTemplate> CVelocityWizardFrame::MakeTemplate()
{
    return std::make_unique<tw::docview::DocTemplate>(
        tw::docview::DocTemplate::Strings{}, [] { return new CBellvaneDoc; },
        [] { return new CVelocityWizardFrame; }, [](tw::docview::Document*) { return new CVelocityWizardView; });
}

// Opens the wizard on the job passed in, not on a new document from the template. Returns null
// when the template yields no wizard frame. The frame is shown last, once it has its title, size
// and place.
CVelocityWizardFrame* CVelocityWizardFrame::Open(tw::docview::DocTemplate& wizardTemplate, CBellvaneDoc& document)
{
    auto* frame = qobject_cast<CVelocityWizardFrame*>(wizardTemplate.CreateNewFrame(&document));
    if (!frame)
        return nullptr;
    frame->SetFrameTitle(Word(kTitleWord));
    wizardTemplate.InitialUpdateFrame(frame, false);
    // The page sizes the frame: nothing else gives it a size.
    frame->resize(frame->sizeHint());
    frame->PlaceCascaded();
    frame->show();
    return frame;
}

// The scroll area around the pages asks for no more than a few lines of
// room; the window asks for what shows its pages whole.
QSize CVelocityWizardFrame::sizeHint() const
{
    const QSize hint = tw::docview::Frame::sizeHint();
    if (!m_scroll || !m_client)
        return hint;
    // Swaps the scroll area's share of the hint for that of the pages and keeps whatever the frame
    // adds around it. A frame hint of 300 x 200, a scroll area hint of 100 x 80 and a client hint
    // of 600 x 400 give 800 x 520.
    return hint - m_scroll->sizeHint() + m_client->sizeHint();
}

// ---- pages -----------------------------------------------------------

void CVelocityWizardFrame::Create()
{
    // The client widget marks the pages as built, so a second call changes nothing.
    if (m_client)
        return;
    // The view's document, when it has one, replaces the current document that the constructor
    // took.
    m_view = qobject_cast<CVelocityWizardView*>(GetActiveView());
    if (m_view && m_view->GetDocument())
        m_document = qobject_cast<CBellvaneDoc*>(m_view->GetDocument());
    m_client = new QWidget;
    auto* layout = new QVBoxLayout(m_client);
    BuildPage1();
    BuildPage2();
    auto* graphs = new QHBoxLayout;
    for (auto& graph : m_graphs) {
        graph = new CVelocityWizardChart(m_client);
        graph->setMinimumSize(200, 150);
        // The lag and place under the mouse, as the correlation panes read it.
        graph->onCursorText = [graph](const QString& text) { graph->setToolTip(text); };
        graph->hide();
        // Presses on a graph reach OnGraphClicked through this filter, so the charts need to know
        // nothing of the wizard.
        graph->installEventFilter(this);
        graphs->addWidget(graph);
    }
    // The docview layer knows the view as the frame's widget; the client
    // widget takes its place and keeps the view, which has no size. Its
    // pages are forms that cannot shrink: in a smaller place, a maximised
    // window's too, they scroll as a whole rather than cut their labels.
    m_scroll = new QScrollArea;
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    setWidget(m_scroll);
    m_scroll->setWidget(m_client);
    if (m_view)
        layout->addWidget(m_view);
    layout->addLayout(graphs);
    // The pages dock at the bottom, under the graphs: in a large window the
    // stretch above page 1 takes the room, and page 2's graphs take it.
    layout->addStretch();
    // ShowPage changes the stretch by this index. The pages are added after it and do not move it,
    // but an item inserted before it later would make ShowPage stretch the wrong one.
    m_pageStretchIndex = layout->count() - 1;
    layout->addWidget(m_page1);
    layout->addWidget(m_page2);
    m_graphsLayout = graphs;
    // Hidden here because ShowPage returns at once, hiding nothing, when the page asked for is
    // already the current one.
    m_page2->hide();
    ShowPage(kPage1);
    InitPage1();
    // Has to follow InitPage1, which chooses the starting mode from the number of loggers.
    ApplyMode(m_mode);
}

void CVelocityWizardFrame::BuildPage1()
{
    m_page1 = new QWidget(m_client);
    auto* grid = new QGridLayout(m_page1);
    const auto label = [this](int id) { return AddControl(id, new QLabel(m_page1)); };
    const auto list = [this](int id) { return AddControl(id, new QComboBox(m_page1)); };
    grid->addWidget(label(1404), 0, 0);
    grid->addWidget(list(kLoggerA), 0, 1);
    grid->addWidget(list(kLoggerB), 0, 2);
    grid->addWidget(list(kLoggerC), 0, 3);
    grid->addWidget(label(1403), 1, 0);
    grid->addWidget(AddControl(kDistanceAB, new QLineEdit(m_page1)), 1, 1);
    grid->addWidget(AddControl(kDistanceBC, new QLineEdit(m_page1)), 1, 2);
    grid->addWidget(label(1402), 2, 0);
    grid->addWidget(list(kMaterial), 2, 1, 1, 2);
    grid->addWidget(label(1415), 3, 0);
    grid->addWidget(list(kRecording), 3, 1, 1, 2);
    grid->addWidget(label(1445), 4, 0);
    grid->addWidget(list(kMode), 4, 1, 1, 2);
    // The picture and the guidance go under the choices, not beside them:
    // the page then fits the narrow area beside the help bar.
    grid->addWidget(label(kPicture), 5, 0, 1, 2, Qt::AlignTop);
    grid->addWidget(NewGuidance(kInfoText, m_page1), 5, 2, 1, 2);
    auto* next = AddControl(kNext, new QPushButton(m_page1));
    auto* cancel = AddControl(kCancel, new QPushButton(m_page1));
    grid->addWidget(next, 6, 2);
    grid->addWidget(cancel, 6, 3);

    connect(next, &QPushButton::clicked, this, &CVelocityWizardFrame::OnNext);
    connect(cancel, &QPushButton::clicked, this, &QWidget::close);
    // The activated signal comes from the user's choices only, not from setCurrentIndex. Filling
    // or preselecting a list in code therefore runs neither ApplyMode nor UpdateDistances.
    auto* modes = Control<QComboBox>(m_page1, kMode);
    connect(modes, &QComboBox::activated, this, [this, modes](int index) { ApplyMode(modes->itemData(index).toInt()); });
    // The flags name the pairs each logger belongs to, A-B first and B-C second. Logger B is in
    // both, so a new B renews both distances, while a new A leaves the B-C distance as the user
    // typed it.
    const std::array<std::pair<int, std::pair<bool, bool>>, 3> loggerLists = {
        {{kLoggerA, {true, false}}, {kLoggerB, {true, true}}, {kLoggerC, {false, true}}}};
    for (const auto& [id, flags] : loggerLists) {
        // The flags are copied into the handler, because the table they stand in is gone by the
        // time the user picks a logger.
        connect(Control<QComboBox>(m_page1, id), &QComboBox::activated, this,
                [this, takes = flags] { UpdateDistances(takes.first, takes.second); });
    }
}

// The ids kPicture, kInfoText, kNext and kCancel occur on page 1 as well, so a look-up of one of
// them must name its page. The button captions and the guidance are set later, by SetPage2Texts.
void CVelocityWizardFrame::BuildPage2()
{
    m_page2 = new QWidget(m_client);
    auto* grid = new QGridLayout(m_page2);
    const auto label = [this](int id) { return AddControl(id, new QLabel(m_page2)); };
    grid->addWidget(label(kLoggerAText), 0, 0);
    grid->addWidget(label(kDistanceABText), 0, 1);
    grid->addWidget(label(kLoggerBText), 0, 2);
    grid->addWidget(label(kDistanceBCText), 0, 3);
    grid->addWidget(label(kLoggerCText), 0, 4);
    grid->addWidget(label(kResultLabel2), 1, 0);
    grid->addWidget(label(kResultValue2), 1, 1);
    grid->addWidget(label(kResultLabel1), 1, 2);
    grid->addWidget(label(kResultValue1), 1, 3);
    // As on page 1, the picture and the guidance go under the results and
    // the buttons under them, so that the page fits the narrow area beside
    // the help bar.
    grid->addWidget(label(kPicture), 2, 0, 1, 2, Qt::AlignTop);
    grid->addWidget(NewGuidance(kInfoText, m_page2), 2, 2, 1, 3);
    auto* back = AddControl(kBack, new QPushButton(m_page2));
    auto* finish = AddControl(kNext, new QPushButton(m_page2));
    auto* cancel = AddControl(kCancel, new QPushButton(m_page2));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* button : {back, finish, cancel})
        buttons->addWidget(button);
    grid->addLayout(buttons, 3, 0, 1, 5);
    connect(back, &QPushButton::clicked, this, &CVelocityWizardFrame::OnBack);
    connect(finish, &QPushButton::clicked, this, &CVelocityWizardFrame::OnNext);
    connect(cancel, &QPushButton::clicked, this, &QWidget::close);
}

QWidget* CVelocityWizardFrame::GetControl(int id, int page) const
{
    return Control<QWidget>(page == kPage2 ? m_page2 : m_page1, id);
}

// Searches page 1 before page 2, so an id used on both gives page 1's text. Only labels, edits and
// lists are read: the id of a button or a guidance box gives an empty string.
QString CVelocityWizardFrame::GetControlText(int id) const
{
    for (QWidget* page : {m_page1, m_page2}) {
        if (auto* label = Control<QLabel>(page, id))
            return label->text();
        if (auto* edit = Control<QLineEdit>(page, id))
            return edit->text();
        if (auto* list = Control<QComboBox>(page, id))
            return list->currentText();
    }
    return QString();
}

void CVelocityWizardFrame::InitPage1()
{
    // Pairs of control id and word number. One table serves labels, buttons and guidance boxes,
    // and the loop below sets the text through whichever type the id turns out to have.
    const std::array<std::pair<int, int>, 7> texts = {
        {{1404, 679}, {1403, 680}, {1415, 689}, {kNext, 685}, {kCancel, 448}, {1445, 701}, {kInfoText, 694}}};
    for (const auto& [id, word] : texts) {
        if (auto* label = Control<QLabel>(m_page1, id))
            label->setText(Word(word));
        else if (auto* button = Control<QPushButton>(m_page1, id))
            button->setText(Word(word));
        else if (auto* text = Control<QTextEdit>(m_page1, id))
            SetGuidance(*text, Word(word));
    }
    Control<QLabel>(m_page1, 1402)->setText(Word(513) + ':');
    // Starting distances, which remain for a pair whose length the pipe network cannot give. The
    // call of UpdateDistances at the end replaces the others, and it needs the logger and material
    // lists filled by then.
    m_distanceAB = 100.0f;
    m_distanceBC = 100.0f;
    Control<QLineEdit>(m_page1, kDistanceAB)->setText(tw::text::decodeCp1252(LengthText(100.0f)));
    Control<QLineEdit>(m_page1, kDistanceBC)->setText(tw::text::decodeCp1252(LengthText(100.0f)));
    FillLoggerLists();
    FillMaterialList();
    FillRecordingList();
    // Each logger list holds all the job's loggers, so its count is their number. With fewer than
    // three there is no logger C to choose and only A-B can be correlated. This must come after
    // FillLoggerLists and before FillModeList, which selects m_mode.
    m_mode = Control<QComboBox>(m_page1, kLoggerC)->count() < 3 ? Calculation::kModeOnlyAB
                                                                : Calculation::kModeAutomatic;
    FillModeList();
    UpdateDistances(true, true);
}

void CVelocityWizardFrame::FillLoggerLists()
{
    QList<QByteArray> ids;
    if (m_document)
        ids = CLoggerIterator(m_document->GetLoggerMap()).GetIds();
    // The lists start on the first, second and third logger. In a job with two loggers, list C has
    // no entry at position 2 and starts with nothing selected.
    int position = 0;
    for (int id : {kLoggerA, kLoggerB, kLoggerC}) {
        // An entry shows the decoded ID but carries the original bytes as its data.
        // ReadChosenLoggers builds the pairs from the data, so an ID does not depend on its
        // conversion to display text.
        auto* list = Control<QComboBox>(m_page1, id);
        list->clear();
        for (const QByteArray& loggerId : ids)
            list->addItem(tw::text::decodeCp1252(loggerId), loggerId);
        list->setCurrentIndex(position < list->count() ? position : -1);
        ++position;
    }
}

void CVelocityWizardFrame::FillMaterialList()
{
    auto* list = Control<QComboBox>(m_page1, kMaterial);
    list->clear();
    // The entry for any material carries -1, the value UpdateDistances looks for. It is added
    // before the table is opened, so that the list still offers a choice when opening fails.
    list->addItem(Word(kWordAnyMaterial), -1);
    list->setCurrentIndex(0);
    CPipeMaterialTbl materials;
    try {
        materials.Open();
    } catch (const tw::odbc::DatabaseException& exception) {
        tw::document::ShowDatabaseException(exception, tw::ui::MessageIcon::None, this);
        return;
    }
    for (materials.MoveFirst(); !materials.IsEOF(); materials.MoveNext())
        list->addItem(materials.m_description, materials.m_id);
}

// Every recording time of the job once, earliest first; among equal times a
// key met later goes first.
void CVelocityWizardFrame::FillRecordingList()
{
    auto* list = Control<QComboBox>(m_page1, kRecording);
    list->clear();
    if (!m_document)
        return;
    QList<QByteArray> keys;
    for (const QByteArray& key : m_document->GetLoggerMap().CollectRecordingKeys()) {
        const QDateTime time = CDataConvert::ParseDateText(key);
        qsizetype position = 0;
        // Stops at the first key that is not earlier than the new one. With keys for 10:00 and
        // 12:00 in the list, another key for 10:00 stops at position 0 and goes in front of both.
        while (position < keys.size() && CDataConvert::ParseDateText(keys[position]) < time)
            ++position;
        keys.insert(position, key);
    }
    for (const QByteArray& key : keys)
        list->addItem(tw::text::decodeCp1252(key), key);
    list->setCurrentIndex(keys.isEmpty() ? -1 : 0);
}

void CVelocityWizardFrame::FillModeList()
{
    auto* list = Control<QComboBox>(m_page1, kMode);
    list->clear();
    for (int mode = 0; mode < kModeCount; ++mode)
        list->addItem(Word(kFirstModeWord + mode), mode);
    // The modes are added in order from 0, so a mode's number is also its index in the list.
    list->setCurrentIndex(m_mode);
}

void CVelocityWizardFrame::ApplyMode(int mode)
{
    m_mode = mode;
    // Everything is enabled first, so that a change from only A-B to only B-C does not leave
    // logger C and its distance disabled from the earlier mode.
    for (int id : {kLoggerA, kLoggerB, kLoggerC, kDistanceAB, kDistanceBC})
        GetControl(id)->setEnabled(true);
    if (mode == Calculation::kModeOnlyBC) {
        GetControl(kLoggerA)->setEnabled(false);
        GetControl(kDistanceAB)->setEnabled(false);
    } else if (mode == Calculation::kModeOnlyAB) {
        GetControl(kLoggerC)->setEnabled(false);
        GetControl(kDistanceBC)->setEnabled(false);
    }
    // All modes other than the two single-pair ones show the picture with three loggers in use.
    m_picture = mode == Calculation::kModeOnlyAB   ? kPictureOnlyAB
                : mode == Calculation::kModeOnlyBC ? kPictureOnlyBC
                                                   : kPictureThreeLoggers;
    const QPixmap drawing = DrawPicture(m_picture);
    for (QWidget* page : {m_page1, m_page2}) {
        if (auto* picture = Control<QLabel>(page, kPicture))
            picture->setPixmap(drawing);
    }
}

QPixmap CVelocityWizardFrame::DrawPicture(int picture)
{
    // Loggers A, B and C in a row on one pipe; a logger the mode leaves out
    // is drawn grey.
    constexpr int kWidth = 180;
    constexpr int kHeight = 64;
    constexpr int kPipeY = 26;
    QPixmap pixmap(kWidth, kHeight);
    pixmap.fill(Qt::white);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0, 0, 128), 5, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(8, kPipeY, kWidth - 8, kPipeY);
    const char letters[] = {'A', 'B', 'C'};
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(14);
    font.setBold(true);
    painter.setFont(font);
    for (int logger = 0; logger < 3; ++logger) {
        const bool used = !(picture == kPictureOnlyAB && logger == 2) && !(picture == kPictureOnlyBC && logger == 0);
        const QColor colour = used ? QColor(0, 128, 255) : QColor(192, 192, 192);
        // Spaces the loggers evenly, 30 pixels in from each end: 30, 90 and 150 on a width of 180.
        const int x = 30 + logger * (kWidth - 60) / 2;
        painter.setPen(used ? QColor(0, 0, 128) : QColor(160, 160, 160));
        painter.setBrush(colour);
        painter.drawRoundedRect(QRect(x - 6, kPipeY - 18, 12, 14), 2, 2);
        painter.drawText(QRect(x - 10, kPipeY + 8, 20, 20), Qt::AlignCenter, QString(QLatin1Char(letters[logger])));
    }
    painter.end();
    return pixmap;
}

// The three IDs of the logger lists; the pairs A-B and B-C from them, without
// paths.
void CVelocityWizardFrame::ReadChosenLoggers()
{
    // A list with nothing selected gives an empty ID.
    const auto id = [this](int list) { return Control<QComboBox>(m_page1, list)->currentData().toByteArray(); };
    m_loggerA = id(kLoggerA);
    m_loggerB = id(kLoggerB);
    m_loggerC = id(kLoggerC);
    // Both pairs are replaced whole, which drops the paths found for an earlier choice. A path
    // left behind would belong to other loggers; UpdateDistances looks the paths up again.
    m_pairs[Calculation::kPairAB] = CLoggerPair{m_loggerA, m_loggerB, {}};
    m_pairs[Calculation::kPairBC] = CLoggerPair{m_loggerB, m_loggerC, {}};
}

// Reads the chosen loggers, finds both pairs' paths and preselects a material. The two flags
// decide only which distances are overwritten: the other keeps its value, though its path is
// renewed and its pipes still count towards the material.
void CVelocityWizardFrame::UpdateDistances(bool takeAB, bool takeBC)
{
    if (!m_document)
        return;
    ReadChosenLoggers();
    const CPipeNetwork& network = m_document->GetPipeNetwork();
    QList<qint32> materials;
    const std::array<std::tuple<Calculation::Pair, bool, int>, 2> pairs = {
        {{Calculation::kPairAB, takeAB, kDistanceAB}, {Calculation::kPairBC, takeBC, kDistanceBC}}};
    for (const auto& [which, take, edit] : pairs) {
        CLoggerPair& pair = m_pairs[which];
        float length = 0.0f;
        // A pair without a path length keeps its distance and its empty path, and adds nothing to
        // the materials.
        if (!network.GetPathLength(pair, length))
            continue;
        if (take) {
            (which == Calculation::kPairAB ? m_distanceAB : m_distanceBC) = length;
            Control<QLineEdit>(m_page1, edit)->setText(tw::text::decodeCp1252(LengthText(length)));
        }
        pair.path = network.FindPaths(pair).pair.path;
        for (qint16 pipe : pair.path) {
            // Path entries that are not valid indexes into the network's pipes are passed over.
            if (pipe >= 0 && pipe < network.pipes.size())
                materials.append(network.pipes[pipe].materialId);
        }
    }
    auto* list = Control<QComboBox>(m_page1, kMaterial);
    // No pipes at all select the entry for any material. Pipes of one material select it, if the
    // list has it: for 4, 4, 4 the count of 4 equals the size, 3. For a mixture such as 4, 4, 7
    // the count is 2 of 3, and the current choice stays.
    if (materials.isEmpty()) {
        list->setCurrentIndex(list->findData(-1));
    } else if (materials.count(materials.front()) == materials.size()) {
        const int entry = list->findData(materials.front());
        if (entry >= 0)
            list->setCurrentIndex(entry);
    }
}

void CVelocityWizardFrame::OnNext()
{
    if (m_currentPage == kPage1) {
        if (Calculate()) {
            // The texts go in before the page is shown, because ShowPage fits the window to the
            // size the page asks for.
            SetPage2Texts();
            ShowPage(kPage2);
        }
        return;
    }
    // On page 2 the button opens the pair that holds the leak, which is the one the velocity was
    // not taken from. It does nothing when that pair was not correlated.
    if (m_velocityFromBC && m_dialogs[Calculation::kPairAB])
        OpenPairCorrelation(Calculation::kPairAB);
    else if (!m_velocityFromBC && m_dialogs[Calculation::kPairBC])
        OpenPairCorrelation(Calculation::kPairBC);
}

void CVelocityWizardFrame::OnBack()
{
    if (m_currentPage == kPage2)
        ShowPage(kPage1);
}

void CVelocityWizardFrame::SetPage2Texts()
{
    const std::array<std::pair<int, int>, 3> buttons = {{{kBack, 686}, {kNext, 690}, {kCancel, 448}}};
    for (const auto& [id, word] : buttons)
        Control<QPushButton>(m_page2, id)->setText(Word(word));
    SetGuidance(*Control<QTextEdit>(m_page2, kInfoText), Word(695));
}

void CVelocityWizardFrame::ShowPage(int page)
{
    // Asking for the page already shown does nothing, so page 2's results are refreshed only on a
    // change from page 1.
    if (page == m_currentPage)
        return;
    m_currentPage = page;
    m_page1->setVisible(page == kPage1);
    m_page2->setVisible(page == kPage2);
    // The cast relies on Create giving the client a box layout. The spare height then goes to the
    // graphs on page 2 and to the empty stretch on page 1.
    auto* layout = static_cast<QBoxLayout*>(m_client->layout());
    layout->setStretchFactor(m_graphsLayout, page == kPage2 ? 1 : 0);
    layout->setStretch(m_pageStretchIndex, page == kPage1 ? 1 : 0);
    if (page == kPage2) {
        // The results decide which graphs are visible and how wide the labels are, so they must be
        // set before the window is fitted.
        SetPage2Results();
        FitPage();
        return;
    }
    for (CVelocityWizardChart* graph : m_graphs)
        graph->hide();
}

// Page 2's three graphs stand side by side, wider than page 1's choices:
// the window grows to show them whole, as far as its room allows, and
// beyond that the pages scroll.
void CVelocityWizardFrame::FitPage()
{
    // A maximised, minimised or full-screen window keeps the size that its state gives it.
    if (windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen))
        return;
    // The results just set have not yet reached the window's hint.
    m_page2->updateGeometry();
    // The window grows in either direction but does not shrink here: at 900 x 500 with a hint of
    // 700 x 600 it becomes 900 x 600.
    const QSize wanted = sizeHint().expandedTo(size());
    if (wanted != size())
        resize(wanted);
    tw::ui::WindowPlacement::fitIntoRoom(*this);
}

bool CVelocityWizardFrame::HasFirstPeak(int which, float& position) const
{
    return GetFirstPeakPosition(Calculation::Pair(which), position);
}

void CVelocityWizardFrame::SetPage2Results()
{
    // Writes to page 2 only, which keeps ids shared with page 1 untouched.
    const auto set = [this](int id, const QString& text) { Control<QLabel>(m_page2, id)->setText(text); };
    // Clears what an earlier calculation may have left, such as logger C after a change to only
    // A-B. The two value labels are not in this list because both are set further down in every
    // case.
    for (int id : {kLoggerAText, kLoggerCText, kDistanceABText, kDistanceBCText, kResultLabel2, kResultLabel1})
        set(id, QString());
    const bool haveAB = m_dialogs[Calculation::kPairAB] != nullptr;
    const bool haveBC = m_dialogs[Calculation::kPairBC] != nullptr;
    m_graphs[Calculation::kPairAB]->setVisible(haveAB);
    m_graphs[Calculation::kPairBC]->setVisible(haveBC);
    // The A-C graph is shown only when both neighbouring pairs were correlated.
    m_graphs[Calculation::kPairAC]->setVisible(haveAB && haveBC);
    const auto decode = [](const QByteArray& text) { return tw::text::decodeCp1252(text); };
    if (haveAB) {
        set(kLoggerAText, decode(m_loggerA));
        set(kDistanceABText, decode(LengthText(m_distanceAB)));
    }
    set(kLoggerBText, decode(m_loggerB));
    if (haveBC) {
        set(kLoggerCText, decode(m_loggerC));
        set(kDistanceBCText, decode(LengthText(m_distanceBC)));
    }
    const CWordTable* words = GetWordTable();
    const QByteArray leakFrom = words ? words->GetString(691) : QByteArray(CWordTable::kMissingText);
    QByteArray velocity;
    CDataConvert::FormatVelocity(m_velocity, velocity);
    // The leak lies in the pair the velocity was not taken from; its position
    // is measured from that pair's first logger.
    const int leakPair = m_velocityFromBC ? Calculation::kPairAB : Calculation::kPairBC;
    const QByteArray& leakLogger = m_velocityFromBC ? m_loggerA : m_loggerB;
    // Result 2 stands in the left columns, beneath A-B, and result 1 in the right ones, beneath
    // B-C. With the velocity from B-C, the leak is therefore shown on the left and the velocity on
    // the right, each on the side of its own pair.
    const int leakLabel = m_velocityFromBC ? kResultLabel2 : kResultLabel1;
    const int leakValue = m_velocityFromBC ? kResultValue2 : kResultValue1;
    const int velocityLabel = m_velocityFromBC ? kResultLabel1 : kResultLabel2;
    const int velocityValue = m_velocityFromBC ? kResultValue1 : kResultValue2;
    if (m_dialogs[std::size_t(leakPair)])
        set(leakLabel, decode(tw::text::formatChecked(leakFrom, {leakLogger})));
    // When the leak's pair has no first peak, the value becomes empty rather than keeping an older
    // position.
    float position = 0.0f;
    set(leakValue, HasFirstPeak(leakPair, position) ? decode(LengthText(position)) : QString());
    set(velocityLabel, Word(682));
    set(velocityValue, decode(velocity));
}

// ---- opening correlation windows ----------------------------------------

void CVelocityWizardFrame::OpenPairCorrelation(int which)
{
    // The index may come from a graph or from OnNext, so it is checked against the pairs before
    // use. Without a template or a document nothing opens.
    if (!m_correlationTemplate || !m_document || which < 0 || which >= int(m_pairs.size()))
        return;
    // The pair's own correlation, already run, is shown as it is.
    const auto& dialog = m_dialogs[std::size_t(which)];
    const CCorrelationFrame* frame =
        OpenCorrelationWindow(*m_correlationTemplate, *m_document, m_recordingKey, m_pairs[std::size_t(which)], 1,
                              dialog ? &dialog->GetWorker() : nullptr);
    if (frame && mdiArea())
        mdiArea()->cascadeSubWindows();
    // The hook is optional, and it runs whether or not a window was opened.
    if (const auto& refresh = correlationWindowServices().refreshMainMenu)
        refresh();
}

bool CVelocityWizardFrame::eventFilter(QObject* watched, QEvent* event)
{
    // Watches left presses on the three graphs. The event goes on to the base class afterwards, so
    // noting a click here does not consume it.
    if (event->type() == QEvent::MouseButtonPress &&
        std::find(m_graphs.begin(), m_graphs.end(), watched) != m_graphs.end()) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton)
            OnGraphClicked(mouse->globalPosition().toPoint());
    }
    return tw::docview::Frame::eventFilter(watched, event);
}

// Two presses within the same second of the clock and a few pixels of each
// other open the correlation window of the graph under them.
void CVelocityWizardFrame::OnGraphClicked(QPoint globalPosition)
{
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    const QPoint distance = globalPosition - m_lastClickPosition;
    // The times are whole seconds, so the second press must fall in the same one: presses at 12.9
    // and 13.1 s count as two first presses. A shift of up to 2 pixels each way is accepted.
    const bool doubleClick = now <= m_lastClickTime && std::abs(distance.x()) < kDoubleClickDistance &&
                             std::abs(distance.y()) < kDoubleClickDistance;
    m_lastClickPosition = globalPosition;
    if (!doubleClick) {
        m_lastClickTime = now;
        return;
    }
    // Zero lies before any current time, so a third quick press starts a new double click instead
    // of opening another window.
    m_lastClickTime = 0;
    for (int which = 0; which < int(m_graphs.size()); ++which) {
        CVelocityWizardChart* graph = m_graphs[std::size_t(which)];
        // A graph's index is also its pair's index. Hidden graphs are skipped, and the first
        // visible one that accepts the point, converted to its own coordinates, decides the pair.
        if (graph->isVisible() && graph->SetCursorForPoint(graph->mapFromGlobal(globalPosition))) {
            OpenPairCorrelation(which);
            return;
        }
    }
}

void CVelocityWizardFrame::closeEvent(QCloseEvent* event)
{
    // The base class handles the close only when LeaveJobBeforeClosing returns true. Otherwise the
    // event is accepted here and the base handler is not run.
    if (LeaveJobBeforeClosing(m_closing, m_document, m_view))
        tw::docview::Frame::closeEvent(event);
    else
        event->accept();
}

/*
 * Loads one topic into a read-only text pane and fills the contents list from its titles, each
 * contents row carrying a position in the topic's text. A double click on an entry or a successful
 * search goes through ShowEntry, which highlights a range of the pane and scrolls to it. Those
 * positions work as cursor positions only because fillPane keeps the topic's character count. The
 * buttons just emit commandRequested with their id; Search and ToggleWidth run when called from
 * outside. The width is kept as one number, the extra over the template width, which toggling and
 * dragging both change.
 */
#include "common/ui/HelpBar.h"

#include "common/WordTable.h"

#include <QCoreApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QTabBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

const QColor CHelpBar::kPaneColour(222, 238, 255);

namespace {

// Height of the painted title band at the top of the bar.
constexpr int kTitleBand = 40;
const QColor kPlainTextColour(0, 60, 181);
const QColor kHighlightColour(255, 0, 0);
const QColor kNoResultsColour(128, 128, 128);

void tintList(QListWidget* list)
{
    QPalette shades = list->palette();
    shades.setColor(QPalette::Base, CHelpBar::kPaneColour);
    list->setPalette(shades);
}

}

CHelpBar::CHelpBar(QWidget* frame, const QString& title, const QString& topic, const QString& contentsTab,
                   const QString& resultsTab, const QString& searchLabel, const QString& initialResults,
                   const QString& noResults)
    : QWidget(frame), m_title(title), m_noResults(noResults)
{
    // The controls come first because the base height is read from the text pane's font, and the
    // base height must be set before LoadTopic, whose fillPane formats with it.
    buildControls(contentsTab, resultsTab, searchLabel);
    // Twentieths of a point: a 9 point font gives 180. pointSizeF is -1 for a font sized in
    // pixels, which would give -20, so 200 is used then.
    m_baseHeight = qRound(m_textPane->font().pointSizeF() * 20);
    if (m_baseHeight <= 0)
        m_baseHeight = 200;
    LoadTopic(topic);
    m_results->addItem(initialResults);
    showTab(0);
}

void CHelpBar::buildControls(const QString& contentsTab, const QString& resultsTab, const QString& searchLabel)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    m_widthButton = new QToolButton(this);
    m_widthButton->setIcon(style()->standardIcon(QStyle::SP_ArrowLeft));
    m_widthButton->setObjectName(QStringLiteral("width"));
    m_closeButton = new QToolButton(this);
    m_closeButton->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    m_closeButton->setObjectName(QStringLiteral("close"));
    buttons->addWidget(m_widthButton);
    buttons->addSpacing(8);
    buttons->addWidget(m_closeButton);
    buttons->addSpacing(4);
    // Only 16 pixels (40 - 24) are kept free above the buttons, so their row lies partly over the
    // title band that paintEvent draws.
    layout->addSpacing(kTitleBand - 24);
    layout->addLayout(buttons);
    connect(m_widthButton, &QToolButton::clicked, this, [this] { emit commandRequested(kWidthCommand); });
    connect(m_closeButton, &QToolButton::clicked, this, [this] { emit commandRequested(kCloseCommand); });

    auto* search = new QHBoxLayout;
    m_searchLabel = new QLabel(searchLabel, this);
    m_searchBox = new QLineEdit(this);
    m_searchButton = new QToolButton(this);
    m_searchButton->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    m_searchButton->setObjectName(QStringLiteral("search"));
    search->addWidget(m_searchLabel);
    search->addWidget(m_searchBox, 1);
    search->addWidget(m_searchButton);
    layout->addLayout(search);
    connect(m_searchButton, &QToolButton::clicked, this, [this] { emit commandRequested(kSearchCommand); });
    connect(m_searchBox, &QLineEdit::returnPressed, this, [this] { emit commandRequested(kSearchCommand); });

    m_tabs = new QTabBar(this);
    m_tabs->addTab(contentsTab);
    m_tabs->addTab(resultsTab);
    layout->addWidget(m_tabs);
    m_contents = new QListWidget(this);
    m_results = new QListWidget(this);
    for (QListWidget* list : {m_contents, m_results}) {
        tintList(list);
        list->setMaximumHeight(160);
        layout->addWidget(list);
    }
    connect(m_tabs, &QTabBar::currentChanged, this, &CHelpBar::showTab);
    connect(m_contents, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { ShowEntry(m_contents, m_contents->row(item)); });
    connect(m_results, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        if (m_holdsResults)
            ShowEntry(m_results, m_results->row(item));
    });

    m_textPane = new QTextEdit(this);
    m_textPane->setReadOnly(true);
    layout->addWidget(m_textPane, 1);
    setMouseTracking(true);
}

void CHelpBar::showTab(int tab)
{
    m_contents->setVisible(tab == 0);
    m_contents->setEnabled(tab == 0);
    m_results->setVisible(tab == 1);
    m_results->setEnabled(tab == 1);
    // When Search switches the page, the tab bar has to follow. Its change signal calls showTab
    // once more, which finds the index equal and stops there.
    if (m_tabs->currentIndex() != tab)
        m_tabs->setCurrentIndex(tab);
}

void CHelpBar::LoadTopic(const QString& topic)
{
    QByteArray extension;
    const CWordTable* words = GetWordTable();
    if (!words || !words->ReadDefaultLanguage(nullptr, &extension) || extension.isEmpty())
        extension = CWordTable::kEnglishExtension;
    m_topic.Load({QDir::currentPath(), QCoreApplication::applicationDirPath()}, topic,
                 QString::fromLatin1(extension));
    m_contents->clear();
    for (const CHelpTopic::Entry& entry : m_topic.Contents()) {
        auto* item = new QListWidgetItem(entry.text, m_contents);
        item->setData(Qt::UserRole, entry.position);
    }
    // The marked range belongs to the text about to be replaced; keeping it would make the next
    // removeHighlight format unrelated characters.
    m_highlightStart = m_highlightEnd = -1;
    fillPane();
}

QTextCharFormat CHelpBar::formatOf(CHelpTopic::Style style) const
{
    QTextCharFormat format;
    format.setFontFamilies({QStringLiteral("Arial")});
    // With a base of 180 a title gets 180 * 3 / 2 = 270, which is 13.5 points, and the other
    // styles 180 * 10 / 9 = 200, which is 10 points.
    const int height = style == CHelpTopic::Title ? m_baseHeight * 3 / 2 : m_baseHeight * 10 / 9;
    format.setFontPointSize(height / 20.0);
    const bool bold = style == CHelpTopic::Title || style == CHelpTopic::Bold || style == CHelpTopic::BoldItalic;
    const bool italic = style == CHelpTopic::Italic || style == CHelpTopic::BoldItalic;
    format.setFontWeight(bold ? QFont::Bold : QFont::Normal);
    format.setFontItalic(italic);
    format.setForeground(style == CHelpTopic::Plain ? kPlainTextColour : QColor(Qt::black));
    return format;
}

void CHelpBar::fillPane()
{
    m_textPane->clear();
    QTextCursor cursor(m_textPane->document());
    for (const CHelpTopic::Line& line : m_topic.Lines()) {
        // The pane's paragraphs end in one character, as the topic's lines do.
        QString text = line.text;
        const bool endsLine = text.endsWith(u'\n');
        if (endsLine)
            text.chop(1);
        cursor.insertText(text, formatOf(line.style));
        // A new block counts as one position, just like the newline it replaces, so a topic
        // position stays a document position. One character more or fewer here would shift every
        // later highlight.
        if (endsLine)
            cursor.insertBlock(QTextBlockFormat(), formatOf(line.style));
    }
    QPalette shades = m_textPane->palette();
    shades.setColor(QPalette::Base, kPaneColour);
    m_textPane->setPalette(shades);
    m_textPane->moveCursor(QTextCursor::Start);
}

void CHelpBar::Search()
{
    showTab(1);
    m_holdsResults = true;
    const QString what = m_searchBox->text();
    // Kept for ShowEntry, which marks a text hit over this length, also when its row is
    // double-clicked after the search box has changed.
    m_searchLength = static_cast<int>(what.size());
    m_results->clear();
    for (const CHelpTopic::ResultRow& row : m_topic.Search(what)) {
        auto* item = new QListWidgetItem(row.text, m_results);
        item->setData(Qt::UserRole, row.parameter);
        item->setForeground(Qt::black);
    }
    if (m_results->count() > 0) {
        m_results->setCurrentRow(1 < m_results->count() ? 1 : 0);
        ShowEntry(m_results, m_results->currentRow());
        return;
    }
    auto* none = new QListWidgetItem(m_noResults, m_results);
    none->setForeground(kNoResultsColour);
    // The row just added is only a message, so a double click on it must not reach ShowEntry.
    m_holdsResults = false;
    removeHighlight();
}

void CHelpBar::removeHighlight()
{
    if (m_highlightStart < 0)
        return;
    QTextCursor cursor(m_textPane->document());
    cursor.setPosition(m_highlightStart);
    cursor.setPosition(m_highlightEnd, QTextCursor::KeepAnchor);
    cursor.setCharFormat(m_savedFormat);
    m_highlightStart = m_highlightEnd = -1;
}

void CHelpBar::ShowEntry(QListWidget* list, int row)
{
    QListWidgetItem* item = list->item(row);
    if (!item)
        return;
    list->setCurrentRow(row);
    // The old highlight must go before m_savedFormat is overwritten below. Otherwise its range
    // could not be restored, and an overlapping new range could save the red underlined format as
    // the normal one.
    removeHighlight();
    const int parameter = item->data(Qt::UserRole).toInt();
    int start = parameter;
    int length = m_searchLength;
    // A negative parameter is the bitwise complement of a title's position, so that even position
    // 0 differs from a text hit: 0 is stored as -1 and 25 as -26, and ~ turns them back.
    if (list == m_contents || parameter < 0) {
        // A title: its whole text.
        start = list == m_contents ? parameter : ~parameter;
        const CHelpTopic::Entry* title = m_topic.TitleAt(start);
        length = title ? static_cast<int>(title->text.size()) : 0;
    }
    QTextCursor cursor(m_textPane->document());
    cursor.setPosition(start);
    cursor.setPosition(start + length, QTextCursor::KeepAnchor);
    m_savedFormat = cursor.charFormat();
    QTextCharFormat highlight;
    highlight.setFontUnderline(true);
    highlight.setForeground(kHighlightColour);
    cursor.mergeCharFormat(highlight);
    m_highlightStart = start;
    m_highlightEnd = start + length;

    // Scroll the range into view, a third of a page below the top.
    m_textPane->verticalScrollBar()->setValue(0);
    QTextCursor place(m_textPane->document());
    place.setPosition(start);
    m_textPane->setTextCursor(place);
    const QRect where = m_textPane->cursorRect(place);
    QScrollBar* bar = m_textPane->verticalScrollBar();
    // cursorRect is relative to the viewport, so the present scroll value is added: scrolled to
    // 100, with the line at 250 in a viewport 300 high, this gives 100 + 250 - 100 = 250. The
    // scroll bar itself limits values outside its range.
    bar->setValue(bar->value() + where.top() - m_textPane->viewport()->height() / 3);
}

void CHelpBar::setExtraWidth(int extra)
{
    m_extraWidth = std::max(extra, 0);
    // The minimum width makes the layout grant the new width, and updateGeometry has sizeHint
    // asked again.
    setMinimumWidth(kTemplateWidth + m_extraWidth);
    updateGeometry();
}

QWidget* CHelpBar::Control(int id) const
{
    switch (id) {
    case kCloseCommand: return m_closeButton;
    case kWidthCommand: return m_widthButton;
    case kSearchCommand: return m_searchButton;
    case kSearchBoxControl: return m_searchBox;
    case kTabsControl: return m_tabs;
    default: return nullptr;
    }
}

bool CHelpBar::ToggleWidth()
{
    if (m_wide) {
        setExtraWidth(m_keptExtraWidth);
        m_wide = false;
    } else {
        m_keptExtraWidth = m_extraWidth;
        // The total becomes twice the current one: with 40 extra, 260 + 40 + 40 = 340, so 300
        // pixels grow to 600. Toggling back restores the 40 and drops whatever was dragged in the
        // meantime.
        setExtraWidth(kTemplateWidth + m_extraWidth + m_keptExtraWidth);
        m_wide = true;
    }
    m_widthButton->setIcon(style()->standardIcon(m_wide ? QStyle::SP_ArrowRight : QStyle::SP_ArrowLeft));
    return m_wide;
}

QSize CHelpBar::sizeHint() const
{
    return QSize(kTemplateWidth + m_extraWidth, QWidget::sizeHint().height());
}

void CHelpBar::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    QPainter painter(this);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(30);
    font.setBold(true);
    painter.setFont(font);
    const QRect place(9, 2, width() - 9, kTitleBand);
    painter.setPen(Qt::white);
    painter.drawText(place.translated(1, 1), Qt::AlignLeft | Qt::AlignTop, m_title);
    painter.setPen(Qt::black);
    painter.drawText(place, Qt::AlignLeft | Qt::AlignTop, m_title);
}

void CHelpBar::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && event->position().x() < kSplitterZone) {
        m_dragging = true;
        // Global coordinates, because the bar's own left edge can move during the drag and local
        // ones would move with it.
        m_dragX = qRound(event->globalPosition().x());
        grabMouse(Qt::SizeHorCursor);
        return;
    }
    QWidget::mousePressEvent(event);
}

void CHelpBar::mouseMoveEvent(QMouseEvent* event)
{
    if (m_dragging && (event->buttons() & Qt::LeftButton)) {
        // Moving left widens the bar, moving right narrows it again, never
        // below its normal width.
        const int x = qRound(event->globalPosition().x());
        setExtraWidth(m_extraWidth + (m_dragX - x));
        // Each move counts from the last one: going from 900 to 880 adds 20 pixels. At the normal
        // width a move to the right adds nothing, yet m_dragX follows, so the next move left
        // widens at once.
        m_dragX = x;
        return;
    }
    // The button is up but no release was seen here, so the drag and the mouse grab end now.
    if (m_dragging) {
        m_dragging = false;
        releaseMouse();
    }
    setCursor(event->position().x() < kSplitterZone ? Qt::SizeHorCursor : Qt::ArrowCursor);
    QWidget::mouseMoveEvent(event);
}

void CHelpBar::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_dragging) {
        m_dragging = false;
        releaseMouse();
    }
    QWidget::mouseReleaseEvent(event);
}

#include "document/ui/PipePropertiesDlg.h"

#include "common/AppSettings.h"
#include "common/WordSentence.h"
#include "common/WordTable.h"
#include "document/DataConvert.h"
#include "document/ModelServices.h"
#include "document/PipeDatabase.h"
#include "document/PipeDatabaseVelocities.h"
#include "document/PipeDiameterTbl.h"
#include "document/PipeMaterialTbl.h"
#include "document/PipeVelocityTbl.h"
#include "document/SoundVelocityLookupTbl.h"
#include "platform/odbc/DatabaseException.h"
#include "platform/text/Cp1252.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/DeferredMessages.h"
#include "platform/ui/ElidedList.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/WindowPlacement.h"

#include <QCheckBox>
#include <QDir>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <cstdlib>
#include <initializer_list>
#include <limits>
#include <optional>

namespace {

// Word-table texts of the dialog.
constexpr int kCaptionWord = 206;
constexpr int kFromDatabaseWord = 200;
constexpr int kMaterialWord = 491;
constexpr int kLengthWord = 490;
constexpr int kVelocityWord = 493;
constexpr int kDiameterWord = 492;
constexpr int kOkWord = 447;
constexpr int kCancelWord = 448;
constexpr int kBadLengthWord = 384;
constexpr int kNoSelectionWord = 385;
constexpr int kNoVelocityWord = 726;
// "The pipe properties need the pipe-materials database %s, which could not
// be read: %s."
constexpr int kDatabaseUnreadableWord = 892;
// "The sound velocity of this material and diameter cannot be taken from
// the pipe-materials database %s: %s."
constexpr int kVelocityRefusedWord = 893;

constexpr float kLongestPipe = 999999.0f;

// Every entry of both lists holds the id of its material or diameter range
// under this role: the user's choice is known by it, whatever it reads
// (two materials may read alike). A diameter entry holds its range's
// number under Qt::UserRole, which orders the list.
constexpr int kIdRole = Qt::UserRole + 1;

QString wordText(int number)
{
    const CAppSettings* settings = GetAppSettings();
    if (!settings || !settings->GetWordTable())
        return QStringLiteral("*****");
    return settings->GetWordTable()->GetDisplayString(number);
}

QByteArray toBytes(const QString& text) { return tw::text::encodeCp1252(text); }
QString toText(const QByteArray& bytes) { return tw::text::decodeCp1252(bytes); }

// A diameter text read as a decimal integer, as the C library's atoi reads
// it: its leading number, 0 when it has none.
int leadingNumber(const QString& text) { return std::atoi(text.toUtf8().constData()); }

// Why the table cannot name the row of this id: the row was refused, or it
// has none.
QString ownRowFault(const CPipeDatabaseTable& table, int id)
{
    const QString refused = table.RefusedRowFault({id});
    return refused.isEmpty() ? table.AbsentRowFault(QStringLiteral("[ID] %1").arg(id)) : refused;
}

}

CPipePropertiesDlg::CPipePropertiesDlg(QWidget* parent)
    : QDialog(parent)
{
    if (const CAppSettings* settings = GetAppSettings()) {
        m_materialId = settings->lastPipeMaterialId;
        m_diameterId = settings->lastPipeDiameterId;
        m_length = float(settings->surveySweepPipeLength);
    }
    TakeGivenValues();
    setModal(true);
    CreateControls();
}

void CPipePropertiesDlg::TakeGivenValues()
{
    m_given = {m_velocityFromDatabase, m_materialId, m_diameterId, m_length, m_velocity};
}

CPipePropertiesDlg::~CPipePropertiesDlg() = default;

void CPipePropertiesDlg::CreateControls()
{
    m_fromDatabaseCheck = new QCheckBox(this);
    m_materialLabel = new QLabel(this);
    m_materialList = new tw::ui::ElidedList(this);
    m_lengthLabel = new QLabel(this);
    m_lengthEdit = new QLineEdit(this);
    m_velocityLabel = new QLabel(this);
    m_velocityEdit = new QLineEdit(this);
    m_diameterLabel = new QLabel(this);
    m_diameterList = new tw::ui::ElidedList(this);
    m_okButton = new QPushButton(this);
    m_cancelButton = new QPushButton(this);
    m_okButton->setDefault(true);

    auto* grid = new QGridLayout;
    grid->addWidget(m_fromDatabaseCheck, 0, 0, 1, 2);
    grid->addWidget(m_materialLabel, 1, 0);
    grid->addWidget(m_materialList, 1, 1);
    grid->addWidget(m_diameterLabel, 2, 0);
    grid->addWidget(m_diameterList, 2, 1);
    grid->addWidget(m_lengthLabel, 3, 0);
    grid->addWidget(m_lengthEdit, 3, 1);
    grid->addWidget(m_velocityLabel, 4, 0);
    grid->addWidget(m_velocityEdit, 4, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_okButton);
    buttons->addWidget(m_cancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    connect(m_fromDatabaseCheck, &QCheckBox::clicked, this, &CPipePropertiesDlg::OnClickedFromDatabase);
    connect(m_materialList, &QComboBox::activated, this, &CPipePropertiesDlg::OnMaterialChanged);
    connect(m_diameterList, &QComboBox::activated, this, &CPipePropertiesDlg::OnDiameterChanged);
    connect(m_okButton, &QPushButton::clicked, this, &CPipePropertiesDlg::OnOK);
    connect(m_cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

void CPipePropertiesDlg::SetWordTexts()
{
    setWindowTitle(wordText(kCaptionWord));
    m_fromDatabaseCheck->setText(wordText(kFromDatabaseWord));
    m_materialLabel->setText(wordText(kMaterialWord));
    m_lengthLabel->setText(wordText(kLengthWord));
    m_velocityLabel->setText(wordText(kVelocityWord));
    m_diameterLabel->setText(wordText(kDiameterWord));
    m_okButton->setText(wordText(kOkWord));
    m_cancelButton->setText(wordText(kCancelWord));
}

int CPipePropertiesDlg::exec()
{
    // Filled before it takes its size, so that it opens as wide as the
    // longest material and text it shows, within the screen: a name longer
    // than that shows cut in its list. It is sized afresh each time, as the
    // pipe defaults of the options open the one dialog again and again. The
    // boxes the tables give meanwhile wait until it is on the screen, and
    // stand over it.
    tw::ui::DeferredMessages tablesBoxes;
    const bool filled = OnInitDialog();
    adjustSize();
    tw::ui::WindowPlacement::fitIntoRoom(*this);
    show();
    tablesBoxes.Release();
    if (!filled) {
        hide();
        return QDialog::Rejected;
    }
    return QDialog::exec();
}

bool CPipePropertiesDlg::OnInitDialog()
{
    TakeGivenValues();
    m_keepsGivenVelocity = false;
    m_velocityRefusal.clear();
    SetWordTexts();
    try {
        m_materialTable = std::make_unique<CPipeMaterialTbl>();
        m_velocityTable = std::make_unique<CPipeVelocityTbl>();
        m_diameterTable = std::make_unique<CPipeDiameterTbl>();
        m_lookupTable = std::make_unique<CSoundVelocityLookupTbl>();
        for (CPipeDatabaseTable* table : std::initializer_list<CPipeDatabaseTable*>{
                 m_materialTable.get(), m_velocityTable.get(), m_diameterTable.get(), m_lookupTable.get()})
            table->SetMessageOwner(this);
        m_materialTable->Open();
        m_velocityTable->Open();
        m_diameterTable->Open();
        m_lookupTable->Open();
    } catch (const tw::odbc::DatabaseException& exception) {
        // A cause told once already (at start-up) is told again here, so
        // that the dialog never fails to open without a word.
        if (!tw::document::ShowDatabaseException(exception, tw::ui::MessageIcon::None, this))
            Warn(DatabaseSentence(kDatabaseUnreadableWord, tw::document::DatabaseFailureReason(exception)));
        reject();
        return false;
    }

    m_materialList->clear();
    for (m_materialTable->MoveFirst(); !m_materialTable->IsEOF(); m_materialTable->MoveNext())
        AddSortedMaterial(m_materialTable->m_description, m_materialTable->m_id);
    AddOwnMaterial();

    CDataConvert::FormatLength(m_length, m_lengthText);
    m_shownLengthText = m_lengthText;
    ShowVelocity();
    UpdateData(false);

    FillDiameterList(m_materialId);
    SelectMaterial(m_materialId);
    SelectDiameter(m_diameterId);
    ApplyCheckState();
    if (m_velocityFromDatabase)
        UpdateVelocity();
    return true;
}

void CPipePropertiesDlg::ShowVelocity()
{
    CDataConvert::FormatVelocity(m_velocity, m_velocityText);
    m_shownVelocityText = m_velocityText;
}

// The material list is a sorted list: alphabetical, ignoring case.
void CPipePropertiesDlg::AddSortedMaterial(const QString& description, int materialId)
{
    int position = 0;
    while (position < m_materialList->count() &&
           m_materialList->itemText(position).compare(description, Qt::CaseInsensitive) <= 0)
        ++position;
    m_materialList->insertItem(position, description);
    m_materialList->setItemData(position, materialId, kIdRole);
}

// A pipe of a material the tables do not name shows it by its number, as
// the layout's hover text does, so that the dialog never shows the pipe
// without its material.
void CPipePropertiesDlg::AddOwnMaterial()
{
    QString description;
    if (HasGivenPipe() && !m_materialTable->GetDescription(m_given.materialId, description))
        AddSortedMaterial(QString::number(m_given.materialId), m_given.materialId);
}

void CPipePropertiesDlg::UpdateData(bool saveAndValidate)
{
    if (saveAndValidate) {
        m_velocityFromDatabase = m_fromDatabaseCheck->isChecked();
        m_lengthText = toBytes(m_lengthEdit->text());
        m_velocityText = toBytes(m_velocityEdit->text());
    } else {
        m_fromDatabaseCheck->setChecked(m_velocityFromDatabase);
        m_lengthEdit->setText(toText(m_lengthText));
        m_velocityEdit->setText(toText(m_velocityText));
    }
}

void CPipePropertiesDlg::ApplyCheckState()
{
    m_velocityEdit->setReadOnly(m_velocityFromDatabase);
    m_materialList->setEnabled(m_velocityFromDatabase);
    m_diameterList->setEnabled(m_velocityFromDatabase);
}

void CPipePropertiesDlg::OnClickedFromDatabase()
{
    UpdateData(true);
    ApplyCheckState();
    if (m_velocityFromDatabase) {
        UpdateVelocity();
    } else if (!m_given.velocityFromDatabase) {
        // A pipe opened with a velocity of its own gets it back when the user
        // clears the box again after trying the database's.
        m_velocity = m_given.velocity;
        ShowVelocity();
        UpdateData(false);
    }
}

void CPipePropertiesDlg::OnMaterialChanged()
{
    int materialId = 0;
    if (ListedMaterialId(materialId)) {
        m_materialId = materialId;
        FillDiameterList(materialId);
        UpdateVelocity();
    } else {
        m_diameterList->clear();
    }
}

void CPipePropertiesDlg::OnDiameterChanged() { UpdateVelocity(); }

void CPipePropertiesDlg::FillDiameterList(int materialId)
{
    m_diameterList->clear();
    if (!m_velocityTable || !m_diameterTable)
        return;
    const int unit = tw::document::JobMeasurementUnits();
    for (m_velocityTable->MoveFirst(); !m_velocityTable->IsEOF(); m_velocityTable->MoveNext()) {
        if (m_velocityTable->m_id != materialId)
            continue;
        InsertDiameter(m_velocityTable->m_diameter, unit);
    }
    if (HasGivenPipe() && materialId == m_given.materialId)
        AddOwnDiameter(unit);
    m_diameterList->setCurrentIndex(m_diameterList->count() > 0 ? 0 : -1);
}

// A refused or missing velocity row leaves the pipe's own range out of the
// list, and the dialog would show another one as the pipe's.
void CPipePropertiesDlg::AddOwnDiameter(int unit)
{
    if (m_diameterList->findData(m_given.diameterId, kIdRole) < 0)
        InsertDiameter(m_given.diameterId, unit);
}

// In ascending order of the ranges' numbers; of equal numbers the later row
// comes first. A range the tables do not name shows by its id.
void CPipePropertiesDlg::InsertDiameter(int diameterId, int unit)
{
    QString text;
    if (!m_diameterTable->GetRangeText(diameterId, unit, text))
        text = QString::number(diameterId);
    const int number = leadingNumber(text);
    int position = 0;
    while (position < m_diameterList->count() && m_diameterList->itemData(position).toInt() < number)
        ++position;
    m_diameterList->insertItem(position, text, number);
    m_diameterList->setItemData(position, diameterId, kIdRole);
}

void CPipePropertiesDlg::SelectMaterial(int materialId)
{
    m_materialList->setCurrentIndex(m_materialList->findData(materialId, kIdRole));
}

void CPipePropertiesDlg::SelectDiameter(int diameterId)
{
    m_diameterList->setCurrentIndex(m_diameterList->findData(diameterId, kIdRole));
}

bool CPipePropertiesDlg::ListedMaterialId(int& materialId) const
{
    if (m_materialList->currentIndex() < 0)
        return false;
    materialId = m_materialList->currentData(kIdRole).toInt();
    return true;
}

QString CPipePropertiesDlg::ListedDiameterFault()
{
    if (m_diameterList->currentIndex() < 0)
        // The material lists no diameter: a velocity row whose key could not
        // be read may be one of its own.
        return m_velocityTable->UnplacedRowFault();
    m_diameterId = m_diameterList->currentData(kIdRole).toInt();
    QString text;
    if (!m_diameterTable->GetRangeText(m_diameterId, tw::document::JobMeasurementUnits(), text))
        return ownRowFault(*m_diameterTable, m_diameterId);
    return QString();
}

void CPipePropertiesDlg::UpdateVelocity()
{
    if (m_materialList->currentIndex() < 0 || !m_materialTable)
        return;
    ListedMaterialId(m_materialId);
    std::optional<float> velocity;
    QString refused = ListedDiameterFault();
    if (QString description; !m_materialTable->GetDescription(m_materialId, description))
        refused = ownRowFault(*m_materialTable, m_materialId);
    else if (refused.isEmpty() && m_diameterList->currentIndex() >= 0)
        velocity = CPipeDatabaseVelocities::TableVelocity(*m_velocityTable, *m_lookupTable, m_materialId,
                                                          m_diameterId, &refused);
    UpdateData(true);
    m_keepsGivenVelocity = !velocity && HasGivenPipe() && IsGivenChoice();
    if (m_keepsGivenVelocity)
        velocity = m_given.velocity;
    // Another choice the tables cannot serve shows no velocity, so that none
    // is taken for it: the one shown before was another choice's.
    m_velocity = velocity.value_or(0.0f);
    if (velocity)
        ShowVelocity();
    else
        m_shownVelocityText = m_velocityText = QByteArray();
    UpdateData(false);
    // Told once for each choice that meets it, and again at OK.
    if (!refused.isEmpty() && refused != m_velocityRefusal)
        Warn(DatabaseSentence(kVelocityRefusedWord, refused));
    m_velocityRefusal = refused;
}

bool CPipePropertiesDlg::HasGivenPipe() const
{
    return m_given.velocity >= std::numeric_limits<float>::min();
}

bool CPipePropertiesDlg::IsGivenChoice() const
{
    return m_materialId == m_given.materialId && m_diameterId == m_given.diameterId;
}

QString CPipePropertiesDlg::DatabaseSentence(int word, const QString& reason) const
{
    return tw::words::WordSentence(tw::words::ProgramWord(word),
                                   QDir::toNativeSeparators(tw::document::PipeMaterialsDatabaseFile()), reason);
}

void CPipePropertiesDlg::OnOK()
{
    UpdateData(true);
    if (m_velocityFromDatabase)
        UpdateVelocity();
    // A text left as the dialog showed it keeps its number exactly: the
    // shown text is rounded (whole feet per second, inches, hundredths of a
    // metre), and reading it back would move every leak on the pipe.
    const bool lengthRead = m_lengthText == m_shownLengthText || CDataConvert::ParseLength(m_lengthText, m_length);
    const bool velocityRead =
        m_velocityText == m_shownVelocityText || CDataConvert::ParseLength(m_velocityText, m_velocity);

    bool good = false;
    if (!lengthRead || !velocityRead)
        Warn(tw::ui::DataExchange::notANumberText());
    else if (!(m_length >= 0 && m_length <= kLongestPipe))
        Warn(wordText(kBadLengthWord));
    else if (m_velocityFromDatabase && m_keepsGivenVelocity) {
        // The pipe keeps what it had, told at its choice why the tables no
        // longer serve it: a velocity typed for it stays typed.
        m_velocityFromDatabase = m_given.velocityFromDatabase;
        good = true;
    } else if (m_velocityFromDatabase && !m_velocityRefusal.isEmpty())
        // The tables hold no velocity for this choice, or a diameter list
        // left empty by a row they refused: the reason, not a request to
        // choose what cannot be chosen.
        Warn(DatabaseSentence(kVelocityRefusedWord, m_velocityRefusal));
    else if (m_velocityFromDatabase && (m_materialList->currentIndex() < 0 || m_diameterList->currentIndex() < 0))
        // With the box cleared the lists cannot be touched: a pipe whose
        // material or diameter the database lacks keeps its own ids.
        Warn(wordText(kNoSelectionWord));
    else if (!(m_velocity >= std::numeric_limits<float>::min()))
        // A pipe without a positive velocity would put every leak of its
        // paths at a nonsensical place (the delay is multiplied by it), and
        // one too small for a normal float divides into infinity.
        Warn(wordText(kNoVelocityWord));
    else
        good = true;

    RememberChoice();
    if (good)
        accept();
}

// A caller that keeps the dialog (the pipe defaults of the options) reads
// the results again whether or not it was cancelled.
void CPipePropertiesDlg::reject()
{
    m_velocityFromDatabase = m_given.velocityFromDatabase;
    m_materialId = m_given.materialId;
    m_diameterId = m_given.diameterId;
    m_length = m_given.length;
    m_velocity = m_given.velocity;
    QDialog::reject();
}

void CPipePropertiesDlg::RememberChoice()
{
    if (CAppSettings* settings = GetAppSettings()) {
        settings->lastPipeMaterialId = m_materialId;
        settings->lastPipeDiameterId = m_diameterId;
        settings->SaveConfig();
    }
}

void CPipePropertiesDlg::Warn(const QString& text)
{
    tw::ui::messageService().showMessage(windowTitle(), text, tw::ui::MessageButtons::Ok,
                                         tw::ui::MessageIcon::Warning, this);
}

#pragma once

#include <QByteArray>
#include <QDialog>

#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class CPipeVelocityTbl;
class CPipeMaterialTbl;
class CPipeDiameterTbl;
class CSoundVelocityLookupTbl;

// The modal dialog that gives a new pipe of the layout its material, diameter
// range, length and sound velocity. The velocity is looked up in the
// pipe-materials database from the material and diameter, or typed in. The
// last material and diameter chosen are remembered in the settings.
// The caller reads the public results after the dialog was accepted.
class CPipePropertiesDlg : public QDialog
{
    Q_OBJECT

public:
    explicit CPipePropertiesDlg(QWidget* parent = nullptr);
    ~CPipePropertiesDlg() override;

    // Fills the dialog from the database; false (the dialog then ends with
    // Cancel) after a database error was shown.
    bool OnInitDialog();
    // Runs OnInitDialog first, then opens the dialog at the size of what it
    // shows, the boxes of the tables over it.
    int exec() override;

    void OnClickedFromDatabase();
    void OnMaterialChanged();
    void OnDiameterChanged();
    // Checks the values; closes the dialog with OK when they are good.
    void OnOK();
    // Closes the dialog with Cancel, the results as the dialog was given them.
    void reject() override;

    // The material's diameter ranges, the first one selected. It asks the
    // database for no velocity: a pipe's own velocity stays while the box
    // is cleared. The given pipe's own range is listed with its material
    // also where the tables hold no usable row for it (by its number where
    // they do not name it), so that the dialog never shows another range
    // as the pipe's.
    void FillDiameterList(int materialId);
    void SelectMaterial(int materialId);
    void SelectDiameter(int diameterId);
    // The velocity of the listed material and diameter from the database,
    // and their ids; nothing while no material is selected. A choice the
    // tables cannot serve (no row, a row refused, a material or range they
    // do not name, or a material whose diameters a refused row may hide)
    // shows no velocity and says why; the given pipe's own choice keeps the
    // velocity it came with.
    void UpdateVelocity();

    QCheckBox* fromDatabaseCheck() const { return m_fromDatabaseCheck; }
    QComboBox* materialList() const { return m_materialList; }
    QComboBox* diameterList() const { return m_diameterList; }
    QLineEdit* lengthEdit() const { return m_lengthEdit; }
    QLineEdit* velocityEdit() const { return m_velocityEdit; }

    // Results, in the job's units.
    bool m_velocityFromDatabase = true;
    int m_materialId = 0;
    int m_diameterId = 0;
    float m_length = 0;
    float m_velocity = 0;

private:
    void CreateControls();
    void SetWordTexts();
    void AddSortedMaterial(const QString& description, int materialId);
    void AddOwnMaterial();
    void AddOwnDiameter(int unit);
    // Controls to fields (true) or fields to controls (false).
    void UpdateData(bool saveAndValidate);
    void ApplyCheckState();
    // The velocity field to its text, remembered as shown.
    void ShowVelocity();
    void RememberChoice();
    void Warn(const QString& text);
    // The results as they stand become the given ones.
    void TakeGivenValues();
    void InsertDiameter(int diameterId, int unit);
    // Whether the dialog was given a pipe: one with a velocity, whether the
    // tables gave it or it was typed (the remembered choice of a new pipe
    // has none).
    bool HasGivenPipe() const;
    // Whether the lists show the given material and diameter.
    bool IsGivenChoice() const;
    // The id of the listed material; false while the list has no choice.
    bool ListedMaterialId(int& materialId) const;
    // Takes the id of the listed diameter; why the tables give no velocity
    // for it (a range they do not name, or no choice left by a refused
    // row), empty when they may.
    QString ListedDiameterFault();
    // The word filled with the database file's name and the reason.
    QString DatabaseSentence(int word, const QString& reason) const;

    QByteArray m_lengthText;
    QByteArray m_velocityText;
    // The texts as the dialog last wrote them, to tell whether the user
    // changed them.
    QByteArray m_shownLengthText;
    QByteArray m_shownVelocityText;
    // Why the database gives no velocity for the chosen material and
    // diameter: a row it lacks or refused. Empty when it gives one, or
    // while no diameter is chosen and no refused row may be the material's.
    QString m_velocityRefusal;
    // The results as the caller gave them (a pipe's own values, or the
    // remembered ones): Cancel gives them back.
    struct GivenValues
    {
        bool velocityFromDatabase = true;
        int materialId = 0;
        int diameterId = 0;
        float length = 0;
        float velocity = 0;
    };
    GivenValues m_given;
    // The given choice, which the tables no longer serve, shows the velocity
    // it came with, and OK keeps it: nothing about a pipe changes unless
    // the user chooses it.
    bool m_keepsGivenVelocity = false;

    QCheckBox* m_fromDatabaseCheck = nullptr;
    QLabel* m_materialLabel = nullptr;
    QComboBox* m_materialList = nullptr;
    QLabel* m_lengthLabel = nullptr;
    QLineEdit* m_lengthEdit = nullptr;
    QLabel* m_velocityLabel = nullptr;
    QLineEdit* m_velocityEdit = nullptr;
    QLabel* m_diameterLabel = nullptr;
    QComboBox* m_diameterList = nullptr;
    QPushButton* m_okButton = nullptr;
    QPushButton* m_cancelButton = nullptr;

    std::unique_ptr<CPipeVelocityTbl> m_velocityTable;
    std::unique_ptr<CPipeMaterialTbl> m_materialTable;
    std::unique_ptr<CPipeDiameterTbl> m_diameterTable;
    std::unique_ptr<CSoundVelocityLookupTbl> m_lookupTable;
};

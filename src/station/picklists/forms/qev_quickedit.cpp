/*
 * Shows seven related tables as editable grids on three tabs, with read-only boxes above for the
 * current partner, network and station. The editor object holds the set of current keys. Selecting
 * a row goes through moved() to the editor, which changes the keys, and show_keys() then places
 * every grid and box on them. A cell edit takes another path: the grid's model hands it to the
 * editor's write and reads the row back from the session. The session must be open before the
 * editor and the grids are built, since they use it by reference.
 */
#include "station/picklists/forms/qev_quickedit.h"

#include "station/picklists/forms/list_window.h"

#include "platform/message.h"
#include "platform/ui/field_delegate.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace qaltin::station::picklists {

namespace {

// The field is the name under which a value is found in a stored row's map; the header is only the
// text shown above the column.
struct grid_column {
    QString field, header;
};

// The grids' columns in their order: field and header.
const QList<std::pair<QString, QList<grid_column>>>& grid_columns()
{
    // Built once, on the first call, so references into it stay valid while the program runs. The
    // order of the entries is the order of the columns on screen. Values are looked up by field
    // name, so a field the stored row does not have shows as an empty cell rather than an error. A
    // new table also needs a place on a tab, an entry in quickedit_tables() and a key in
    // show_keys().
    static const QList<std::pair<QString, QList<grid_column>>> columns{
    {QStringLiteral("halozat"), {
        {QStringLiteral("pid_tulaj"), QStringLiteral("Tulaj.pid")},
        {QStringLiteral("halozatkod"), QStringLiteral("Hál.kód")},
        {QStringLiteral("szolgalat"), QStringLiteral("Szolgálat")},
        {QStringLiteral("alszolgalat"), QStringLiteral("Alszolgálat")},
        {QStringLiteral("koncszam"), QStringLiteral("Konc.szám")},
        {QStringLiteral("projektnev"), QStringLiteral("Projektnév")},
        {QStringLiteral("okiratszam"), QStringLiteral("Okiratszám")},
        {QStringLiteral("kerelemszam"), QStringLiteral("Kérelem száma")},
        {QStringLiteral("kerelemdate"), QStringLiteral("Kérelem dátuma")},
        {QStringLiteral("jogerodate"), QStringLiteral("Jogerő dátuma")},
        {QStringLiteral("ervdate"), QStringLiteral("Érv.idő")},
        {QStringLiteral("uzemidotol"), QStringLiteral("Üzem. -tól")},
        {QStringLiteral("uzemidoig"), QStringLiteral("Üzem.-ig")},
        {QStringLiteral("haldijkat"), QStringLiteral("Hál.díjkat.")},
        {QStringLiteral("dijszor_e"), QStringLiteral("Eng.díjszorzó")},
        {QStringLiteral("dijszor_k"), QStringLiteral("dijszor_k")},
        {QStringLiteral("szinkron"), QStringLiteral("Szinkron rendszer")},
        {QStringLiteral("felh_tip"), QStringLiteral("Felh.tipusa")},
        {QStringLiteral("csatszam"), QStringLiteral("Csat.szám")},
        {QStringLiteral("mozgkorzet"), QStringLiteral("Mozgáskörzet")},
        {QStringLiteral("mozgter"), QStringLiteral("Mozg.ter.")},
        {QStringLiteral("vezcsat"), QStringLiteral("vezcsat")},
        {QStringLiteral("hivomutip"), QStringLiteral("Hívómű")},
        {QStringLiteral("hivojel"), QStringLiteral("Hívójel")},
        {QStringLiteral("pid_uzemelteto"), QStringLiteral("Üzemeltető pid")},
        {QStringLiteral("pid_fizeto"), QStringLiteral("Fizető pid")},
        {QStringLiteral("pid_bekuldo"), QStringLiteral("Beküldő pid")},
        {QStringLiteral("pid_ugyintezo"), QStringLiteral("Ügyintéző pid")},
        {QStringLiteral("pid_tervezo"), QStringLiteral("Tervező pid")},
        {QStringLiteral("tervszam"), QStringLiteral("Terv száma")},
        {QStringLiteral("appmegj"), QStringLiteral("Kérelem megj.")},
        {QStringLiteral("licmegj"), QStringLiteral("Engedély megj.")},
        {QStringLiteral("rog_date"), QStringLiteral("Rög.dátuma")},
        {QStringLiteral("rog_uid"), QStringLiteral("Rög.uid")},
        {QStringLiteral("halozatid"), QStringLiteral("Hál.id")},
        {QStringLiteral("qorappid"), QStringLiteral("QOR App.id")},
    }},
    {QStringLiteral("partner"), {
        {QStringLiteral("partnerkod"), QStringLiteral("Partnerkód")},
        {QStringLiteral("adoszam"), QStringLiteral("Adószám")},
        {QStringLiteral("nev"), QStringLiteral("Név")},
        {QStringLiteral("tel_orszag"), QStringLiteral("Ország")},
        {QStringLiteral("tel_ir"), QStringLiteral("Telephely ir.szám")},
        {QStringLiteral("tel_varos"), QStringLiteral("Telephely város")},
        {QStringLiteral("tel_ker"), QStringLiteral("Ker.")},
        {QStringLiteral("tel_utca"), QStringLiteral("Telephely utca")},
        {QStringLiteral("tel_hazszam"), QStringLiteral("Telephely házszám")},
        {QStringLiteral("lev_ir"), QStringLiteral("Lev.ir.szám")},
        {QStringLiteral("lev_varos"), QStringLiteral("Lev.város")},
        {QStringLiteral("lev_pf"), QStringLiteral("Lev.pf.")},
        {QStringLiteral("bank_szla"), QStringLiteral("Bankszámla")},
        {QStringLiteral("statusz"), QStringLiteral("Státusz")},
        {QStringLiteral("telefon"), QStringLiteral("Telefon")},
        {QStringLiteral("fax"), QStringLiteral("Fax")},
        {QStringLiteral("mobil"), QStringLiteral("Mobil")},
        {QStringLiteral("email"), QStringLiteral("E-mail")},
        {QStringLiteral("webaddress"), QStringLiteral("Web cím")},
        {QStringLiteral("euadoszam"), QStringLiteral("Eu adószám")},
        {QStringLiteral("titulus"), QStringLiteral("Titulus")},
        {QStringLiteral("data_privat"), QStringLiteral("Adatkezelés")},
        {QStringLiteral("keresztnev"), QStringLiteral("Keresztnév")},
        {QStringLiteral("anyjaneve"), QStringLiteral("Anyja neve")},
        {QStringLiteral("szul_date"), QStringLiteral("Szül.dátum")},
        {QStringLiteral("szul_orszag"), QStringLiteral("Szül.ország")},
        {QStringLiteral("szul_hely"), QStringLiteral("Szül.hely")},
        {QStringLiteral("szul_nev"), QStringLiteral("Születési név")},
        {QStringLiteral("halal_date"), QStringLiteral("Elhalálozás dátuma")},
        {QStringLiteral("sz_tel_orszag"), QStringLiteral("Szám.Tel.Ország")},
        {QStringLiteral("sz_tel_ir"), QStringLiteral("Szám.Tel.Irányítószám")},
        {QStringLiteral("sz_tel_varos"), QStringLiteral("Szám.Tel.Város")},
        {QStringLiteral("sz_tel_utca"), QStringLiteral("Szám.Tel.Utca")},
        {QStringLiteral("sz_tel_hazszam"), QStringLiteral("Szám.Tel.Házszám")},
        {QStringLiteral("sz_lev_ir"), QStringLiteral("Szám.Lev.Irányítószám")},
        {QStringLiteral("sz_lev_varos"), QStringLiteral("Sz_lev_varos")},
        {QStringLiteral("sz_lev_pf"), QStringLiteral("Szám.Lev.Pf")},
        {QStringLiteral("er_tel_orszag"), QStringLiteral("Ért.Tel.Ország")},
        {QStringLiteral("er_tel_ir"), QStringLiteral("Ért.Tel.Irányítószám")},
        {QStringLiteral("er_tel_varos"), QStringLiteral("Ért.Tel.Város")},
        {QStringLiteral("er_tel_utca"), QStringLiteral("Ért.Tel.Utca")},
        {QStringLiteral("er_tel_hazszam"), QStringLiteral("Ért.Tel.Házszám")},
        {QStringLiteral("er_lev_ir"), QStringLiteral("Ért.Lev.Irányítószám")},
        {QStringLiteral("er_lev_varos"), QStringLiteral("Ért.Lev.Város")},
        {QStringLiteral("er_lev_pf"), QStringLiteral("Ért.Lev.Pf")},
        {QStringLiteral("fokonyviszam"), QStringLiteral("Főkönyvi szám")},
        {QStringLiteral("reszletfizkedv"), QStringLiteral("Részletfiz.kedvezmény")},
        {QStringLiteral("megjegyzes"), QStringLiteral("Megjegyzés")},
        {QStringLiteral("kategoria"), QStringLiteral("Kat")},
        {QStringLiteral("rog_date"), QStringLiteral("Rög.dátum")},
        {QStringLiteral("rog_uid"), QStringLiteral("Rög.uid")},
        {QStringLiteral("partnerid"), QStringLiteral("Partner.id")},
        {QStringLiteral("tip_tulajdonos"), QStringLiteral("Engedély tulajdonos")},
        {QStringLiteral("tip_uzemelteto"), QStringLiteral("Üzemeltető")},
        {QStringLiteral("tip_fizeto"), QStringLiteral("Fizető")},
        {QStringLiteral("tip_bekuldo"), QStringLiteral("Beküldő")},
        {QStringLiteral("tip_ugyintezo"), QStringLiteral("Ügyintéző")},
        {QStringLiteral("tip_tervezo"), QStringLiteral("Tervező")},
        {QStringLiteral("tip_telephely"), QStringLiteral("Telephely tulajdonos")},
        {QStringLiteral("tip_gyarto"), QStringLiteral("Gyártó")},
        {QStringLiteral("qorpartnerid"), QStringLiteral("QOR partner id")},
    }},
    {QStringLiteral("site"), {
        {QStringLiteral("halozatid"), QStringLiteral("Hálózat id")},
        {QStringLiteral("allomaskod"), QStringLiteral("Állomáskód")},
        {QStringLiteral("allomasnev"), QStringLiteral("Állomás név")},
        {QStringLiteral("osztaly"), QStringLiteral("Áll.osztály")},
        {QStringLiteral("varos"), QStringLiteral("Város")},
        {QStringLiteral("utca"), QStringLiteral("Utca")},
        {QStringLiteral("hazszam"), QStringLiteral("Házszám")},
        {QStringLiteral("eovx"), QStringLiteral("Eov X")},
        {QStringLiteral("eovy"), QStringLiteral("Eov y")},
        {QStringLiteral("orszag"), QStringLiteral("Ország")},
        {QStringLiteral("sitelocation"), QStringLiteral("Környezet")},
        {QStringLiteral("tfmag"), QStringLiteral("Balti szint")},
        {QStringLiteral("szolgjelleg"), QStringLiteral("Szolg.jellege")},
        {QStringLiteral("felhkateg"), QStringLiteral("Kategória")},
        {QStringLiteral("basestation"), QStringLiteral("Bázisáll.")},
        {QStringLiteral("darabszam"), QStringLiteral("Darabszám")},
        {QStringLiteral("hivonev"), QStringLiteral("Hívónév")},
        {QStringLiteral("szolgsug"), QStringLiteral("Szolgálat sugara")},
        {QStringLiteral("ubedate"), QStringLiteral("Üz.dátuma")},
        {QStringLiteral("bmegj"), QStringLiteral("Belső megj.")},
        {QStringLiteral("kmegj"), QStringLiteral("Külső megj.")},
        {QStringLiteral("uzemidotol"), QStringLiteral("Időszakos -tól")},
        {QStringLiteral("uzemidoig"), QStringLiteral("Időszakos -ig")},
        {QStringLiteral("alldijkat"), QStringLiteral("Áll.díjkat.")},
        {QStringLiteral("berdijkat"), QStringLiteral("Ber.díjkategória")},
        {QStringLiteral("itukod"), QStringLiteral("ITU kód")},
        {QStringLiteral("mozgaskor"), QStringLiteral("Mozgáskörzet sugara")},
        {QStringLiteral("heffatlag"), QStringLiteral("Heff")},
        {QStringLiteral("berid"), QStringLiteral("Berendezés id")},
        {QStringLiteral("txadasmod"), QStringLiteral("Adásmód,sávsz.")},
        {QStringLiteral("txsavszkhz"), QStringLiteral("Tx sávsz. [kHz]")},
        {QStringLiteral("rxsavszkhz"), QStringLiteral("Rx sávsz. [kHz]")},
        {QStringLiteral("jelzaj"), QStringLiteral("jelzaj")},
        {QStringLiteral("atvsebesseg"), QStringLiteral("Átviteli seb. [Mbit/s]")},
        {QStringLiteral("div_space"), QStringLiteral("Tér diversity")},
        {QStringLiteral("ci_hosszu"), QStringLiteral("Hosszú idejű C/I")},
        {QStringLiteral("ci_rovid"), QStringLiteral("Rövid idejű C/I")},
        {QStringLiteral("bithibaarany"), QStringLiteral("BER")},
        {QStringLiteral("reclev_atlag"), QStringLiteral("Átlagos vételszint [dBW]")},
        {QStringLiteral("reclev_min"), QStringLiteral("Vételi küszöbszint [dBW]")},
        {QStringLiteral("pmaxinterf"), QStringLiteral("Max.interferencia")},
        {QStringLiteral("bermegj"), QStringLiteral("Ber.megj.")},
        {QStringLiteral("pid_telephely"), QStringLiteral("Telephely pid")},
        {QStringLiteral("sat_name"), QStringLiteral("Műhold neve")},
        {QStringLiteral("rog_date"), QStringLiteral("Rög.dátuma")},
        {QStringLiteral("rog_uid"), QStringLiteral("Rög.uid")},
        {QStringLiteral("siteid"), QStringLiteral("Site id")},
        {QStringLiteral("qorsiteid"), QStringLiteral("QOR Station Id")},
    }},
    {QStringLiteral("berendezes"), {
        {QStringLiteral("tipus"), QStringLiteral("Típus")},
        {QStringLiteral("nev"), QStringLiteral("Név")},
        {QStringLiteral("gyarto"), QStringLiteral("Gyártó")},
        {QStringLiteral("azonosito"), QStringLiteral("Azonosító")},
        {QStringLiteral("modellnev"), QStringLiteral("Modellnév")},
        {QStringLiteral("typeofphysical"), QStringLiteral("Fiz.ber.fajta")},
        {QStringLiteral("modtipusa"), QStringLiteral("Moduláció típusa")},
        {QStringLiteral("multiplexmod"), QStringLiteral("Mpx. mód")},
        {QStringLiteral("frtartomany_min"), QStringLiteral("Frek.tart. min.")},
        {QStringLiteral("frtartomany_max"), QStringLiteral("Frek.tart. max.")},
        {QStringLiteral("frsav"), QStringLiteral("Üzemi fr.sáv")},
        {QStringLiteral("analog"), QStringLiteral("Analóg")},
        {QStringLiteral("atvsebesseg"), QStringLiteral("Átviteli sebesség")},
        {QStringLiteral("atvsebesseg_va"), QStringLiteral("Átv.kapacitás kódja")},
        {QStringLiteral("kffrekvenciakhz"), QStringLiteral("KF frek. [kHz]")},
        {QStringLiteral("frekloketkhz"), QStringLiteral("Max.frek.löket [kHz]")},
        {QStringLiteral("txadasmod"), QStringLiteral("Adásmód")},
        {QStringLiteral("txsavszkhz"), QStringLiteral("Tx sávsz. [kHz]")},
        {QStringLiteral("txfolyvivo"), QStringLiteral("Foly.vivő")},
        {QStringLiteral("txteljtipus"), QStringLiteral("Telj.típusa")},
        {QStringLiteral("pado_max"), QStringLiteral("Padó max")},
        {QStringLiteral("pado_default"), QStringLiteral("Padó def.")},
        {QStringLiteral("rxsavszkhz"), QStringLiteral("Rx sávsz. [kHz]")},
        {QStringLiteral("rxvedelem"), QStringLiteral("Rx védelem")},
        {QStringLiteral("rxzajtenyezo"), QStringLiteral("Zajtényező")},
        {QStringLiteral("reclev_ber106"), QStringLiteral("RxLev 10-6")},
        {QStringLiteral("reclev_ber103"), QStringLiteral("RxLev 10-3")},
        {QStringLiteral("reclev_min"), QStringLiteral("RxLev Min")},
        {QStringLiteral("megjegyzes"), QStringLiteral("Megjegyzés")},
        {QStringLiteral("berid"), QStringLiteral("Ber.id")},
        {QStringLiteral("antid"), QStringLiteral("Def.ant.id")},
        {QStringLiteral("szuroid_tx"), QStringLiteral("Tx szűrő id")},
        {QStringLiteral("szuroid_rx"), QStringLiteral("Rx szűrő id")},
    }},
    {QStringLiteral("cella"), {
        {QStringLiteral("siteid"), QStringLiteral("Site id")},
        {QStringLiteral("cellanev"), QStringLiteral("Cella név")},
        {QStringLiteral("hant"), QStringLiteral("Ant.mag.")},
        {QStringLiteral("azimut"), QStringLiteral("Azimut")},
        {QStringLiteral("elevacio"), QStringLiteral("Eleváció")},
        {QStringLiteral("polar"), QStringLiteral("Pol")},
        {QStringLiteral("pado"), QStringLiteral("P adó")},
        {QStringLiteral("txdszcsill"), QStringLiteral("Tx duplex csill.")},
        {QStringLiteral("txsszcsill"), QStringLiteral("Tx sávsz. csill.")},
        {QStringLiteral("txcsill"), QStringLiteral("Tx összcsill.")},
        {QStringLiteral("rxdszcsill"), QStringLiteral("Rx duplex csill.")},
        {QStringLiteral("rxsszcsill"), QStringLiteral("Rx sávsz.csill.")},
        {QStringLiteral("rxcsill"), QStringLiteral("Rx összcsill.")},
        {QStringLiteral("kabelcsill"), QStringLiteral("Ant.kábel csill.")},
        {QStringLiteral("erp"), QStringLiteral("ERP")},
        {QStringLiteral("erpatlag"), QStringLiteral("ERP átlag")},
        {QStringLiteral("antid"), QStringLiteral("Antenna id")},
        {QStringLiteral("cellaid"), QStringLiteral("Cella id")},
        {QStringLiteral("qortxid"), QStringLiteral("QOR Tx modul Id")},
        {QStringLiteral("qorrxid"), QStringLiteral("QOR Rx modul Id")},
    }},
    {QStringLiteral("antenna"), {
        {QStringLiteral("nev"), QStringLiteral("Név")},
        {QStringLiteral("tipus"), QStringLiteral("Típus")},
        {QStringLiteral("varians"), QStringLiteral("Variáns")},
        {QStringLiteral("gyarto"), QStringLiteral("Gyártó")},
        {QStringLiteral("iranyitott"), QStringLiteral("Irányított")},
        {QStringLiteral("polar"), QStringLiteral("Pol")},
        {QStringLiteral("nysz_hor"), QStringLiteral("Ny.szög Hor")},
        {QStringLiteral("nysz_ver"), QStringLiteral("Ny.szög Ver")},
        {QStringLiteral("elevacio"), QStringLiteral("Eleváció")},
        {QStringLiteral("nyereseg"), QStringLiteral("Nyereség")},
        {QStringLiteral("rel_dbd"), QStringLiteral("dBd")},
        {QStringLiteral("frek_min"), QStringLiteral("Frek.min [MHz]")},
        {QStringLiteral("frek_max"), QStringLiteral("Frek.max [MHz]")},
        {QStringLiteral("ehviszony"), QStringLiteral("EH viszony")},
        {QStringLiteral("megjegyzes"), QStringLiteral("Megjegyzés")},
        {QStringLiteral("vakod_hor"), QStringLiteral("Bécsi kód Hor")},
        {QStringLiteral("vakod_ver"), QStringLiteral("Bécsi kód Ver")},
        {QStringLiteral("antid"), QStringLiteral("Ant.id")},
        {QStringLiteral("qorantid"), QStringLiteral("QOR ant.id")},
        {QStringLiteral("irkarid_vahor"), QStringLiteral("Bécsi Hor.ir.kar.id")},
        {QStringLiteral("irkarid_vaver"), QStringLiteral("Bécsi Ver.ir.kar.id")},
        {QStringLiteral("irkarid_hor"), QStringLiteral("Hor.ir.kar. ID")},
        {QStringLiteral("irkarid_ver"), QStringLiteral("Ver.ir.kar.ID")},
        {QStringLiteral("irkarid_cross"), QStringLiteral("Cross.ir.kar.ID")},
    }},
    {QStringLiteral("frekvencia"), {
        {QStringLiteral("cellaid"), QStringLiteral("Cella id")},
        {QStringLiteral("afr"), QStringLiteral("Adófr.")},
        {QStringLiteral("vfr"), QStringLiteral("Vevőfr.")},
        {QStringLiteral("frhj"), QStringLiteral("Hasz.jellege")},
        {QStringLiteral("txsavsz"), QStringLiteral("Tx sávsz.")},
        {QStringLiteral("rxsavsz"), QStringLiteral("Rx sávsz")},
        {QStringLiteral("folyvivo"), QStringLiteral("Foly.vivő")},
        {QStringLiteral("koordallid"), QStringLiteral("Koord.áll.id")},
    }},
    };
    return columns;
}

// An unknown table gives an empty list, and so a grid without columns. That list is static because
// a reference to it is returned.
const QList<grid_column>& columns_of(const QString& table)
{
    for (const auto& [t, cols] : grid_columns())
        if (t == table)
            return cols;
    static const QList<grid_column> none;
    return none;
}

// Falls back to the first entry when the name is unknown, so it gives no sign of a wrong name, and
// it needs quickedit_tables() to have at least one entry. Callers should pass only names that are
// listed there.
const quickedit_table& table_of(const QString& table)
{
    for (const quickedit_table& t : quickedit_tables())
        if (t.table == table)
            return t;
    return quickedit_tables().front();
}

}  // namespace

// One table's rows in the grid's order; an edit goes through the editor's write.
class quickedit_grid : public QAbstractTableModel {
public:
    // The parameter is moved into table_, so the columns are looked up with the member. This works
    // because table_ is declared before columns_ and members are initialised in the order of
    // declaration; swapping the two declarations would read a string not yet constructed. The rows
    // are loaded at once, so a message about an unreadable table can appear while the window is
    // being built.
    quickedit_grid(const registry_session& session, quickedit& editor, QString table, QObject* parent)
        : QAbstractTableModel(parent), session_(session), editor_(editor), table_(std::move(table)), columns_(columns_of(table_))
    {
        reload();
    }
    // Rows have no children, so a valid parent answers 0, as Qt expects of a flat table.
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(keys_.size()); }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(columns_.size()); }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
            return {};
        // The row number gives the key, the key gives the stored map and the column gives the
        // field. In "halozat", row 2 and column 1 take the third key, say 57, and then the
        // "halozatkod" value of row 57. A missing key or field gives an empty value. Display and
        // editing get the same value with its type kept.
        return rows_.value(keys_.at(index.row())).value(columns_.at(index.column()).field);
    }
    QVariant headerData(int section, Qt::Orientation o, int role) const override
    {
        if (role == Qt::DisplayRole && o == Qt::Horizontal)
            return columns_.value(section).header;
        // Row headers are left to Qt, which numbers them from 1.
        return QAbstractTableModel::headerData(section, o, role);
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        Qt::ItemFlags f = QAbstractTableModel::flags(index);
        // A cell can be edited only if the editor may write and the field is not on its table's
        // read-only list. Both are asked on each call, so nothing has to be refreshed here when
        // the right to write changes.
        if (index.isValid() && editor_.may_write() && !table_of(table_).read_only.contains(columns_.at(index.column()).field))
            f |= Qt::ItemIsEditable;
        return f;
    }
    bool setData(const QModelIndex& index, const QVariant& value, int role) override
    {
        if (role != Qt::EditRole || !index.isValid())
            return false;
        const qint64 key = keys_.at(index.row());
        const QString field = columns_.at(index.column()).field;
        // An editor closed without a change ends here, so it causes no write. True tells the view
        // that the value is in place.
        if (value == data(index, Qt::EditRole))
            return true;
        const bool ok = editor_.write(table_, key, field, value);
        // Written or refused, the grid shows what is stored.
        read_row(key);
        // The whole row was read again, so the whole row is announced, not just the edited cell:
        // for the eight columns of "frekvencia" that is columns 0 to 7.
        Q_EMIT dataChanged(index.siblingAtColumn(0), index.siblingAtColumn(columnCount() - 1));
        return ok;
    }
    // Reads keys and rows afresh. The reset makes the views drop their current cell and selection,
    // so once the window is built a reload is followed by show_keys() to put them back.
    void reload()
    {
        beginResetModel();
        keys_.clear();
        rows_.clear();
        // A table that cannot be read leaves its grid empty and says which one it is.
        auto keys = editor_.rows(table_);
        // A failure to read the keys is carried over into rows, so the single test below covers
        // both reads. Keys and rows are taken over only when both succeeded; otherwise both stay
        // empty and never disagree.
        auto rows = keys ? editor_.stored_rows(table_) : result<QHash<qint64, QVariantMap>>::failure(keys.error());
        if (rows) {
            keys_ = std::move(*keys);
            rows_ = std::move(*rows);
        }
        endResetModel();
        // Told only after the reset has ended, so that no view meets a half-reset model while the
        // message is up.
        if (!rows)
            ui::message(rows.error(), ui::msg_warning, QStringLiteral("Figyelem"));
    }
    // Replaces one row in memory and leaves the order of the grid alone. There are three outcomes:
    // a failed read is told, a row that was found replaces the old one, and a row that no longer
    // exists leaves the old values on show. It announces nothing to the views; setData() does that
    // after the call.
    void read_row(qint64 key)
    {
        const auto row = session_.read_row(table_, table_of(table_).key, key);
        // The row then shows what it showed before, and the user hears why.
        if (!row)
            ui::message(row.error(), ui::msg_warning, QStringLiteral("Figyelem"));
        else if (*row)
            rows_.insert(key, **row);
    }
    // Gives -1 for a key that is not in the grid, which show_keys() takes as the sign to clear the
    // selection.
    int row_of(qint64 key) const { return int(keys_.indexOf(key)); }
    // Gives 0 for a row outside the grid.
    qint64 key_at(int row) const { return keys_.value(row); }

private:
    // Both objects belong to the window and are shared by all seven grids.
    const registry_session& session_;
    quickedit& editor_;
    QString table_;
    QList<grid_column> columns_;
    // The list alone decides which row stands where, and the hash holds the contents by key. A
    // single row can therefore be replaced without moving any other.
    QList<qint64> keys_;
    QHash<qint64, QVariantMap> rows_;
};

qev_quickedit::qev_quickedit(const shell::radiokornyezet& env, const shell::dolgozo& worker, qint64 siteid, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("qev_quickedit"));
    setWindowTitle(QStringLiteral("Táblázatos módosítás   !!! Csak gyakorlott felhasználónak !!!"));
    setMinimumSize(795, 500);
    // Without an open session there is no editor and nothing is built: the window stays empty and
    // grid() answers null. closeEvent() allows for the missing editor.
    if (!session_.open(env))
        return;
    // Created after the session is open and before the grids, whose models keep references to
    // both.
    editor_ = std::make_unique<quickedit>(session_, siteid);
    editor_->set_worker(worker);

    auto* layout = new QVBoxLayout(this);
    auto* top = new QGridLayout;
    // Each name does two jobs. As it stands it is the key in boxes_, which show_keys() splits at
    // the dot into table and field; with the dot replaced it becomes the object name, so
    // "partner.nev" gives "partner_nev".
    const struct {
        const char* name;
        const char* caption;
    } boxes[] = {{"partner.partnerkod", "Partnerkód"}, {"partner.nev", "Név"},
                 {"halozat.halozatkod", "Hál.kód"},     {"halozat.okiratszam", "Okiratszám"},
                 {"site.allomaskod", "Állomáskód"},     {"site.allomasnev", "Állomás név"}};
    // Counts grid columns, two for each box: the six labels and boxes fill columns 0 to 11 and the
    // close button lands in column 12.
    int col = 0;
    for (const auto& b : boxes) {
        top->addWidget(new QLabel(QString::fromUtf8(b.caption), this), 0, col++);
        auto* box = new QLineEdit(this);
        box->setReadOnly(true);
        box->setObjectName(QString::fromLatin1(b.name).replace(u'.', u'_'));
        boxes_.insert(QString::fromLatin1(b.name), box);
        top->addWidget(box, 0, col++);
    }
    noleave_ = new QCheckBox(QStringLiteral("Csak a jelenlegi hálózatban lehet módosítani"), this);
    noleave_->setObjectName(QStringLiteral("cb_noleave_halozat"));
    noleave_->setStatusTip(QStringLiteral("Bekapcsolva megakadályozza, hogy a hálózat adatlapon beállított hálózatból kilépjünk az állomás adatoknál."));
    // setChecked() does not raise clicked(), so the handler connected below runs only for the
    // user's own clicks.
    noleave_->setChecked(true);
    top->addWidget(noleave_, 1, 0, 1, 6);
    auto* close = new QToolButton(this);
    close->setObjectName(QStringLiteral("Command1"));
    close->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    close->setStatusTip(QStringLiteral("Kilépés az ablakból"));
    close->setToolTip(QStringLiteral("Kilépés"));
    top->addWidget(close, 0, col);
    layout->addLayout(top);

    pgf_ = new QTabWidget(this);
    pgf_->setObjectName(QStringLiteral("pgf"));
    // Builds one tab as a vertical splitter with a model and a view for each table named. It is
    // called only inside this constructor, which makes capturing by reference sound. In the
    // captions "&&" shows as a single "&", since one alone would mark a shortcut key.
    const auto make_page = [&](const char* name, const char* caption, const QStringList& tables, const QList<int>& stretch) {
        auto* splitter = new QSplitter(Qt::Vertical, pgf_);
        splitter->setObjectName(QString::fromLatin1(name));
        for (const QString& t : tables) {
            auto* model = new quickedit_grid(session_, *editor_, t, this);
            auto* view = new QTableView(splitter);
            view->setObjectName(QStringLiteral("gr_") + t);
            view->setModel(model);
            // The delegate gets the field names in the same order as the model's columns, together
            // with the table's definition; both lists come from columns_of(), so they cannot drift
            // apart.
            QStringList fields;
            for (const grid_column& c : columns_of(t))
                fields.append(c.field);
            view->setItemDelegate(new ui::field_delegate(ui::column_fields(&session_.def(t), fields), view));
            view->setSelectionBehavior(QAbstractItemView::SelectRows);
            view->setSelectionMode(QAbstractItemView::SingleSelection);
            view->verticalHeader()->setDefaultSectionSize(20);
            // Typing on a cell starts the edit directly, without a double click first. The
            // triggers are the same for every cell; flags() decides where they have an effect.
            view->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
            splitter->addWidget(view);
            // Every header and value fits its column.
            view->resizeColumnsToContents();
            // Model and view are filed under the table's name. show_keys() and moved() fetch them
            // by that name without testing for null, so each table named there has to be built on
            // one of the pages.
            models_.insert(t, model);
            views_.insert(t, view);
            // The table's name is captured by value because the handler outlives the loop. An
            // invalid index, as after a cleared selection, arrives in moved() as row -1.
            connect(view->selectionModel(), &QItemSelectionModel::currentChanged, this,
                    [this, t](const QModelIndex& now) { moved(t, now.row()); });
        }
        // The factors belong to the tables by position: {3, 2} shares out the height at 3 to 2 in
        // favour of the first table.
        for (int i = 0; i < stretch.size(); ++i)
            splitter->setStretchFactor(i, stretch.at(i));
        pgf_->addTab(splitter, QString::fromUtf8(caption));
    };
    // The three pages together must cover the seven tables that show_keys() lists.
    make_page("pg_halozat", "Hálózat && Tulajdonos", {QStringLiteral("halozat"), QStringLiteral("partner")}, {3, 2});
    make_page("pg_site", "Állomás", {QStringLiteral("site"), QStringLiteral("berendezes")}, {3, 2});
    make_page("pg_cella", "Cella && Frekvencia", {QStringLiteral("cella"), QStringLiteral("antenna"), QStringLiteral("frekvencia")}, {7, 3, 3});
    layout->addWidget(pgf_, 1);

    connect(close, &QToolButton::clicked, this, &QWidget::close);
    // The editor has to know the new restriction before the station grid asks it for its rows.
    // Only the station grid is read again. Its reset loses the current row, so show_keys() comes
    // last and selects it again.
    connect(noleave_, &QCheckBox::clicked, this, [this](bool on) {
        editor_->set_restricted(on);
        models_.value(QStringLiteral("site"))->reload();
        show_keys();
    });
    // Runs after all the pages exist, because it touches every grid and box; it gives the window
    // its first selection.
    show_keys();
    // Takes 98% of the width and 92% of the height, but never less than the minimum size: a room
    // of 1920 x 1080 gives 1881 x 993, one of 800 x 500 gives 795 x 500.
    resize(std::max(795, int(main_room().width() * 0.98)), std::max(500, int(main_room().height() * 0.92)));
}

qev_quickedit::~qev_quickedit() = default;

// Null for a name that has no grid.
QTableView* qev_quickedit::grid(const QString& table) const
{
    return views_.value(table);
}

// Turns a newly selected row into a move of the editor's keys and brings the other grids along.
// Rows selected by show_keys() itself are ignored through positioning_, otherwise each
// repositioning would start another move.
void qev_quickedit::moved(const QString& table, int row)
{
    if (positioning_ || row < 0)
        return;
    const qint64 key = models_.value(table)->key_at(row);
    // A copy of the keys from before the move, needed for the comparison further down.
    const quickedit_keys before = editor_->keys();
    bool done = false;
    // Only networks, partners, stations and cells steer the editor. Selecting a row in
    // "berendezes", "antenna" or "frekvencia" ends in the last branch, so the keys and the other
    // grids stay as they are.
    if (table == QStringLiteral("halozat"))
        done = editor_->move_network(key);
    else if (table == QStringLiteral("partner"))
        done = editor_->move_partner(key);
    else if (table == QStringLiteral("site"))
        done = editor_->move_station(key);
    else if (table == QStringLiteral("cella"))
        done = editor_->move_cell(key);
    else
        return;
    // A move that could not be made (told): the grids go back to the rows that stay current.
    if (!done) {
        show_keys();
        return;
    }
    // The signal also comes when only the column changes. If the keys stayed the same there is
    // nothing to reposition and the method stops; the station table is the exception and always
    // goes on.
    if (editor_->keys() == before && table != QStringLiteral("site"))
        return;
    // The station rows are read again before show_keys() looks for the current station among them;
    // in the other order the reset would wipe out the selection just made.
    models_.value(QStringLiteral("site"))->reload();
    show_keys();
}

// Makes the window agree with the editor's keys: first the current row of each grid, then the
// texts of the boxes. It changes no keys, so it can be called after a move, a refused move or a
// reload alike.
void qev_quickedit::show_keys()
{
    // Setting or clearing a current row raises currentChanged at once, and moved() must not take
    // that for the user's choice. The flag has to be cleared again on every way out, or later
    // selections would be ignored.
    positioning_ = true;
    const quickedit_keys& k = editor_->keys();
    // Pairs each table with its current key. The grids are placed by it, and the boxes below use
    // it to find the row they show.
    const QHash<QString, qint64> current{{QStringLiteral("halozat"), k.halozatid}, {QStringLiteral("partner"), k.partnerid},
                                         {QStringLiteral("site"), k.siteid},       {QStringLiteral("berendezes"), k.berid},
                                         {QStringLiteral("cella"), k.cellaid},     {QStringLiteral("antenna"), k.antid},
                                         {QStringLiteral("frekvencia"), k.frid}};
    for (auto it = current.begin(); it != current.end(); ++it) {
        QTableView* view = views_.value(it.key());
        const int row = models_.value(it.key())->row_of(it.value());
        // A grid that still has a current cell keeps its column, so the view does not jump
        // sideways. One without a current cell reports column -1, which becomes 0.
        const int column = std::max(0, view->currentIndex().column());
        if (row >= 0)
            view->setCurrentIndex(view->model()->index(row, column));
        else
            view->selectionModel()->clear();
    }
    QString failure;
    for (auto it = boxes_.begin(); it != boxes_.end(); ++it) {
        // "halozat.okiratszam" splits into the table "halozat" and the field "okiratszam".
        const QString table = it.key().section(u'.', 0, 0), field = it.key().section(u'.', 1);
        // The boxes read from the session, not from the grids, so they can be filled even when the
        // current row is not among those a grid shows. A failed read and a row that does not exist
        // both leave the box empty, but only the failure is kept for the message, and only the
        // first one.
        const auto row = session_.read_row(table, table_of(table).key, current.value(table));
        if (!row && failure.isEmpty())
            failure = row.error();
        it.value()->setText(row && *row ? (*row)->value(field).toString() : QString());
    }
    positioning_ = false;
    // Boxes left empty by a table that cannot be read say so, once.
    if (!failure.isEmpty())
        ui::message(failure, ui::msg_warning, QStringLiteral("Figyelem"));
}

void qev_quickedit::keyPressEvent(QKeyEvent* event)
{
    // A plain widget, unlike a dialog, does not close on Esc by itself. The key arrives here only
    // if the focused child has not used it.
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void qev_quickedit::closeEvent(QCloseEvent* event)
{
    // Reports whether anything was changed; a window whose session did not open has no editor and
    // reports false.
    if (on_close_)
        on_close_(editor_ && editor_->changed());
    // Dropped after the first call, so closing the window a second time does not report again.
    on_close_ = {};
    event->accept();
}

}  // namespace qaltin::station::picklists

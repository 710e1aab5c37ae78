// The Qt model over a scan's findings: it must follow every change the list
// makes, as Qt's own model checker sees it.
#include <QAbstractItemModelTester>
#include <QTest>

#include "dialog/columns.h"
#include "qtest_main.h"
#include "scan/finding_list.h"
#include "ui/result_model.h"

namespace drevlin::testing {

class ResultModelTest : public QObject {
  Q_OBJECT

  // A listed finding as the walk would add it: discovery numbers count up.
  static void AddFinding(FindingList& list, const char* path, int percent) {
    Finding finding;
    finding.path = path;
    finding.discovery = list.Count();
    finding.verdict.outcome = RatingOutcome::kListed;
    finding.verdict.percent = percent;
    finding.verdict.level = LevelOf(percent);
    list.Add(std::move(finding));
  }

  static QStringList Column(const QAbstractItemModel& model, int column) {
    QStringList texts;
    for (int row = 0; row < model.rowCount(); ++row) texts << model.index(row, column).data().toString();
    return texts;
  }

 private slots:
  // A name that looks like markup (a file's, or a member's inside an
  // archive) is shown in the tooltip as the characters it has: never as
  // rich text, in which it would read as another name.
  void tooltipShowsAMarkupNameAsText() {
    FindingList list;
    ResultModel model;
    model.SetList(&list);
    AddFinding(list, "/a/<s>evil</s><b>setup</b>.exe", 12);
    const QString tip = model.index(0, kColumnPercent).data(Qt::ToolTipRole).toString();
    QVERIFY2(tip.contains(QStringLiteral("&lt;b&gt;setup&lt;/b&gt;")), qPrintable(tip));
    QVERIFY(!tip.contains(QStringLiteral("<b>")));
  }

  void followsInsertSortDeleteAndClear() {
    FindingList list;  // before the model, so the model lets go of it first
    ResultModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.SetList(&list);

    AddFinding(list, "/a/twelve.exe", 12);
    AddFinding(list, "/a/forty-five.exe", 45);
    AddFinding(list, "/a/seven.exe", 7);
    AddFinding(list, "/a/hundred.exe", 100);
    QCOMPARE(Column(model, kColumnPercent), QStringList({"100%", "45%", "12%", "7%"}));
    QCOMPARE(Column(model, kColumnLevel), QStringList({" 高", " 高", " 低", " 低"}));

    // A persistent index follows its row through a later move.
    const QPersistentModelIndex seven = model.index(3, 0);
    AddFinding(list, "/a/thirty.exe", 30);
    QCOMPARE(seven.row(), 4);
    QCOMPARE(seven.data().toString(), QStringLiteral("/a/seven.exe"));

    // Ticking goes through the model into the list, and back.
    QVERIFY(model.setData(model.index(1, 0), Qt::Checked, Qt::CheckStateRole));
    QVERIFY(list.IsTicked(1));
    QCOMPARE(model.index(1, 0).data(Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Checked);
    QVERIFY(!model.setData(model.index(1, kColumnPercent), Qt::Checked, Qt::CheckStateRole));
    QVERIFY(!(model.flags(model.index(1, kColumnPercent)) & Qt::ItemIsUserCheckable));

    list.Remove(1);
    QCOMPARE(Column(model, kColumnPercent), QStringList({"100%", "30%", "12%", "7%"}));
    AddFinding(list, "/a/twenty.exe", 20);
    QCOMPARE(Column(model, kColumnPercent), QStringList({"100%", "30%", "20%", "12%", "7%"}));

    list.Clear();
    QCOMPARE(model.rowCount(), 0);
  }

  // Each scan brings its own list: the model shows the new one, and the old
  // one's changes no longer reach it.
  void switchesToAnotherList() {
    FindingList first, second;
    ResultModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(model.rowCount(), 0);
    QVERIFY(!model.setData(model.index(0, 0), Qt::Checked, Qt::CheckStateRole));

    model.SetList(&first);
    AddFinding(first, "/a/old.exe", 9);
    QCOMPARE(model.rowCount(), 1);

    AddFinding(second, "/b/new.exe", 40);
    AddFinding(second, "/b/newer.exe", 50);
    model.SetList(&second);
    QCOMPARE(Column(model, kColumnPath), QStringList({"/b/newer.exe", "/b/new.exe"}));
    AddFinding(first, "/a/late.exe", 99);
    first.Remove(0);
    QCOMPARE(model.rowCount(), 2);

    model.SetList(nullptr);
    QCOMPARE(model.rowCount(), 0);
    AddFinding(second, "/b/after.exe", 60);
    QCOMPARE(model.rowCount(), 0);
  }

  void alignmentAndPathBytes() {
    FindingList list;
    ResultModel model;
    model.SetList(&list);
    AddFinding(list, "/tmp/\xe6\x9b\xb4\xe6\x96\xb0.exe", 28);  // 更新.exe
    QCOMPARE(model.index(0, 0).data().toString(), QStringLiteral("/tmp/更新.exe"));
    QCOMPARE(model.index(0, 0).data(Qt::TextAlignmentRole).value<Qt::Alignment>(), Qt::AlignLeft | Qt::AlignVCenter);
    QCOMPARE(model.index(0, kColumnPercent).data(Qt::TextAlignmentRole).value<Qt::Alignment>(),
             Qt::Alignment(Qt::AlignCenter));
    QCOMPARE(model.headerData(kColumnCompany, Qt::Horizontal).toString(), QStringLiteral("公司名称"));
  }
};

}  // namespace drevlin::testing

#include "result_model_test.moc"

DREVLIN_QTEST_MAIN(drevlin::testing::ResultModelTest)

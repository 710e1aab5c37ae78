// The Qt model over the result list: it must follow every change the list
// makes, as Qt's own model checker sees it.
#include <QAbstractItemModelTester>
#include <QTest>

#include "qtest_main.h"
#include "results/columns.h"
#include "results/result_list.h"
#include "ui/result_model.h"

namespace drevlin::testing {

class ResultModelTest : public QObject {
  Q_OBJECT

  static void AddFinding(ResultList& list, const char* path, const char* percent) {
    const int row = list.Insert(list.Count(), path);
    list.SetColumnText(row, kColumnPercent, percent);
    list.SetColumnText(row, kColumnLevel, " 低");
    list.SetParam(row, row);
    list.Sort(CompareByPercent);
  }

  static QStringList Column(const QAbstractItemModel& model, int column) {
    QStringList texts;
    for (int row = 0; row < model.rowCount(); ++row) texts << model.index(row, column).data().toString();
    return texts;
  }

 private slots:
  void followsInsertSortDeleteAndClear() {
    ResultList list;
    ResultModel model(list);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);

    AddFinding(list, "/a/twelve.exe", "12%");
    AddFinding(list, "/a/forty-five.exe", "45%");
    AddFinding(list, "/a/seven.exe", "7%");
    AddFinding(list, "/a/hundred.exe", "100%");
    QCOMPARE(Column(model, kColumnPercent), QStringList({"100%", "45%", "12%", "7%"}));

    // A persistent index follows its row through a later move.
    const QPersistentModelIndex seven = model.index(3, 0);
    AddFinding(list, "/a/thirty.exe", "30%");
    QCOMPARE(seven.row(), 4);
    QCOMPARE(seven.data().toString(), QStringLiteral("/a/seven.exe"));

    // Ticking goes through the model into the list, and back.
    QVERIFY(model.setData(model.index(1, 0), Qt::Checked, Qt::CheckStateRole));
    QVERIFY(list.IsTicked(1));
    QCOMPARE(model.index(1, 0).data(Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Checked);
    QVERIFY(!model.setData(model.index(1, kColumnPercent), Qt::Checked, Qt::CheckStateRole));
    QVERIFY(!(model.flags(model.index(1, kColumnPercent)) & Qt::ItemIsUserCheckable));

    list.DeleteRow(1);
    QCOMPARE(Column(model, kColumnPercent), QStringList({"100%", "30%", "12%", "7%"}));
    AddFinding(list, "/a/twenty.exe", "20%");
    QCOMPARE(Column(model, kColumnPercent), QStringList({"100%", "30%", "20%", "12%", "7%"}));

    list.Clear();
    QCOMPARE(model.rowCount(), 0);
  }

  void alignmentAndPathBytes() {
    ResultList list;
    ResultModel model(list);
    AddFinding(list, "/tmp/\xe6\x9b\xb4\xe6\x96\xb0.exe", "28%");  // 更新.exe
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

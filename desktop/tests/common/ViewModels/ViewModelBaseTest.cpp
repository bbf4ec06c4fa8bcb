#include "common/ViewModels/ViewModelBase.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <string>
#include <vector>

namespace wrenhold::desktop {
namespace {

class SampleViewModel : public ViewModelBase {
    Q_OBJECT
    Q_PROPERTY(QString title READ title NOTIFY titleChanged)
    Q_PROPERTY(bool isBusy READ isBusy NOTIFY isBusyChanged)

public:
    [[nodiscard]] const QString& title() const noexcept { return title_; }
    [[nodiscard]] bool isBusy() const noexcept { return busy_; }
    bool SetTitle(const QString& title) { return SetProperty(title_, title, &SampleViewModel::titleChanged); }
    bool SetBusy(bool busy) { return SetProperty(busy_, busy, &SampleViewModel::isBusyChanged); }

signals:
    void titleChanged();
    void isBusyChanged();

private:
    QString title_;
    bool busy_ = false;
};

TEST(ViewModelBaseTest, TellsBeforeAndAfterAChangeByName) {
    SampleViewModel model;
    std::vector<std::string> heard;
    QObject::connect(&model, &ViewModelBase::propertyChanging, [&](const QString& name) {
        heard.push_back("changing " + name.toStdString() + " from '" + model.title().toStdString() + "'");
    });
    QObject::connect(&model, &SampleViewModel::titleChanged, [&] { heard.push_back("notify " + model.title().toStdString()); });
    QObject::connect(&model, &ViewModelBase::propertyChanged,
                     [&](const QString& name) { heard.push_back("changed " + name.toStdString()); });

    EXPECT_TRUE(model.SetTitle("Main"));
    EXPECT_EQ(heard, (std::vector<std::string>{"changing title from ''", "notify Main", "changed title"}));
}

TEST(ViewModelBaseTest, SaysNothingWhenTheValueStaysTheSame) {
    SampleViewModel model;
    model.SetBusy(true);
    QSignalSpy changing(&model, &ViewModelBase::propertyChanging);
    QSignalSpy notify(&model, &SampleViewModel::isBusyChanged);

    EXPECT_FALSE(model.SetBusy(true));
    EXPECT_EQ(changing.count(), 0);
    EXPECT_EQ(notify.count(), 0);
}

TEST(ViewModelBaseTest, NamesEachPropertyByItsOwnSignal) {
    SampleViewModel model;
    QSignalSpy changed(&model, &ViewModelBase::propertyChanged);
    model.SetBusy(true);
    model.SetTitle("x");
    model.SetBusy(false);
    ASSERT_EQ(changed.count(), 3);
    EXPECT_EQ(changed[0][0].toString(), "isBusy");
    EXPECT_EQ(changed[1][0].toString(), "title");
    EXPECT_EQ(changed[2][0].toString(), "isBusy");
}

}  // namespace
}  // namespace wrenhold::desktop

#include "ViewModelBaseTest.moc"

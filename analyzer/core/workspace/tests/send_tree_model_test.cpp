/*
 * Drives CSendTreeModel through its editing calls while QAbstractItemModelTester checks every
 * signal and answer. The resulting tree is compared against depth-first listings. Each test starts
 * from a fresh tree for a POSIX path.
 */
#include "analyzer/workspace/send_tree_model.h"

#include "../../document/tests/fixed_store_options.h"
#include "send_tree_listing.h"

#include <QAbstractItemModelTester>
#include <gtest/gtest.h>

namespace analyzer {
namespace {

using testing_listing::Listing;

class SendTree : public ::testing::Test {
protected:
    SendTree() { model_.NewTree("/home/user/lines.trz"); }

    FixedStoreOptions options_;
    // Declared after options_, so the options exist when the model is constructed.
    CSendTreeModel model_{options_};
    // Checks every signal and answer of the model as the tests change it.
    QAbstractItemModelTester tester_{&model_, QAbstractItemModelTester::FailureReportingMode::Fatal};
};

TEST_F(SendTree, ANewTreeIsItsRootNamedAfterTheFile)
{
    EXPECT_EQ(model_.Root().name, "lines.trz");
    EXPECT_EQ(model_.WorkspacePath(), "/home/user/lines.trz");
    const QModelIndex root = model_.index(0, 0);
    EXPECT_EQ(model_.data(root, Qt::ToolTipRole).toString(), "/home/user/lines.trz");
    EXPECT_FALSE(model_.flags(root) & Qt::ItemIsEditable);
    EXPECT_FALSE(model_.setData(root, "other"));

    // A Windows path gives the bare name too, since both separators are split on.
    model_.NewTree("C:\\data\\old.trz");
    EXPECT_EQ(model_.Root().name, "old.trz");
}

TEST_F(SendTree, NewItemsGoBesideAMessageOrIntoAGroupAndAreSortedIn)
{
    SendTreeItem* group = model_.AddItem(SendTreeKind::Group, "", nullptr);
    ASSERT_NE(group, nullptr);
    // An empty name takes the string table's default.
    EXPECT_EQ(group->name, "New Group");
    SendTreeItem* b = model_.AddItem(SendTreeKind::Message, "b", group);
    // With message b as target, A goes beside b in the group, and the sort places A before b.
    model_.AddItem(SendTreeKind::Message, "A", b);
    model_.AddItem(SendTreeKind::Message, "", nullptr);
    // A root cannot be added below anything.
    EXPECT_EQ(model_.AddItem(SendTreeKind::Root, "x", nullptr), nullptr);
    EXPECT_EQ(Listing(model_.Root()), "1\tG\tNew Group\t\n"
                                      "2\tM\tA\t\n"
                                      "2\tM\tb\t\n"
                                      "1\tM\tNew Message\t\n");
    EXPECT_EQ(model_.data(model_.IndexOf(*b), CSendTreeModel::ImageRole).toInt(), 2);
    EXPECT_EQ(model_.data(model_.IndexOf(*group), CSendTreeModel::ImageRole).toInt(), 0);
    EXPECT_EQ(model_.data(model_.index(0, 0), CSendTreeModel::ImageRole).toInt(), 4);
}

TEST_F(SendTree, ARenameKeepsTheOrderAndTheNextAdditionSortsAgain)
{
    SendTreeItem* a = model_.AddItem(SendTreeKind::Message, "a", nullptr);
    model_.AddItem(SendTreeKind::Message, "m", nullptr);
    // setData renames without moving the item, so z stays before m.
    ASSERT_TRUE(model_.setData(model_.IndexOf(*a), "z"));
    EXPECT_EQ(Listing(model_.Root()), "1\tM\tz\t\n1\tM\tm\t\n");
    // Rename accepts an empty name. Only AddItem substitutes a default.
    model_.Rename(*a, "");
    EXPECT_EQ(a->name, "");
    model_.Rename(*a, "z");
    // The next addition at the root sorts all three root children.
    model_.AddItem(SendTreeKind::Message, "b", nullptr);
    EXPECT_EQ(Listing(model_.Root()), "1\tM\tb\t\n1\tM\tm\t\n1\tM\tz\t\n");
}

TEST_F(SendTree, DeletingAGroupTakesItsMessagesAndTheRootStays)
{
    SendTreeItem* group = model_.AddItem(SendTreeKind::Group, "g", nullptr);
    model_.AddItem(SendTreeKind::Message, "m", group);
    model_.AddItem(SendTreeKind::Message, "n", nullptr);
    model_.DeleteItem(*group);
    EXPECT_EQ(Listing(model_.Root()), "1\tM\tn\t\n");
    // Deleting the root clears its children, yet the model still reports one top row.
    model_.DeleteItem(model_.Root());
    EXPECT_EQ(Listing(model_.Root()), "");
    EXPECT_EQ(model_.rowCount(), 1);
}

TEST_F(SendTree, PastedItemsAreMovedInAndSortedAmongTheTargetsChildren)
{
    SendTreeItem* group = model_.AddItem(SendTreeKind::Group, "g", nullptr);
    SendTreeItem* m = model_.AddItem(SendTreeKind::Message, "m", group);
    SendTreeItem pasted;
    AppendItem(pasted, SendTreeKind::Message, "a", options_);
    AppendItem(AppendItem(pasted, SendTreeKind::Group, "z", options_), SendTreeKind::Message, "in z", options_);
    // The target message m resolves to its group g, which AddItems returns. The pasted children
    // are moved, not copied.
    EXPECT_EQ(&model_.AddItems(pasted, m), group);
    EXPECT_TRUE(pasted.children.empty());
    EXPECT_EQ(Listing(model_.Root()), "1\tG\tg\t\n"
                                      "2\tM\ta\t\n"
                                      "2\tM\tm\t\n"
                                      "2\tG\tz\t\n"
                                      "3\tM\tin z\t\n");
}

TEST_F(SendTree, AnAdoptedTreeReplacesTheShownOne)
{
    model_.AddItem(SendTreeKind::Message, "old", nullptr);
    auto root = std::make_unique<SendTreeItem>();
    root->name = "new.trz";
    AppendItem(*root, SendTreeKind::Group, "g", options_);
    // Adopt marks the new top item as the root and takes the given path.
    model_.Adopt(std::move(root), "/x/new.trz");
    EXPECT_EQ(Listing(model_.Root()), "1\tG\tg\t\n");
    EXPECT_EQ(model_.Root().kind, SendTreeKind::Root);
    EXPECT_EQ(model_.WorkspacePath(), "/x/new.trz");

    model_.ShowLoadError();
    // The load-error root uses the same text for name and path.
    EXPECT_EQ(model_.Root().name, "Error loading file.");
    EXPECT_EQ(model_.WorkspacePath(), "Error loading file.");
}

}  // namespace
}  // namespace analyzer

// The DDE test server's modes, as the DDE client's tests rely on them: driven by the test client
// ddeclient (tests/progman/programs), checked through both programs' records.
#include "fixture.h"

namespace {

using testing_session::SessionTest;

// The lines of a profile file's text without their CR.
std::vector<std::string> lines(const std::string &text) {
    std::vector<std::string> out;
    std::string cur;
    for (char ch : text) {
        if (ch == '\r') continue;
        if (ch == '\n') {
            out.push_back(cur);
            cur.clear();
        } else {
            cur += ch;
        }
    }
    if (!cur.empty()) out.push_back(cur);
    return out;
}

std::string iniValue(const std::string &text, const std::string &key) {
    for (auto &l : lines(text))
        if (l.rfind(key + "=", 0) == 0) return l.substr(key.size() + 1);
    return "(none)";
}

class DdeServer : public SessionTest {
  protected:
    void SetUp() override { startSession(); }

    void server(const std::string &args) {
        EXPECT_GE(run("ddeserver " + args), 32);
        waitIdle();
    }

    std::string client(const std::string &args) {
        EXPECT_GE(run("ddeclient " + args), 32);
        waitIdle();
        std::string rec = readFile("DDECLNT.INI");
        EXPECT_EQ(iniValue(rec, "Done"), "1") << rec;
        return rec;
    }

    // The server's events, in order.
    std::vector<std::string> events() {
        std::string log = readFile("DDESERVE.INI");
        int n = std::atoi(iniValue(log, "Count").c_str());
        std::vector<std::string> out;
        for (int i = 1; i <= n; ++i) out.push_back(iniValue(log, std::to_string(i)));
        return out;
    }

    // Ends the server as a user does and checks that it left no block or atom behind.
    void closeServerAndCheck(const std::string &title = "DDE Server PROGMAN") {
        auto r = menu(title, "Close");
        ASSERT_TRUE(r.ok) << r.error;
        waitIdle();
        EXPECT_FALSE(window(title));
        auto s = snapshot();
        for (auto &b : s.blocks) ADD_FAILURE() << "block of " << b.size << " bytes left";
        for (auto &a : s.atoms) ADD_FAILURE() << "atom '" << a.name << "' left, refs " << a.refs;
    }
};

using Events = std::vector<std::string>;

TEST_F(DdeServer, ANineCharacterNameNegativeAcksAndCopies) {
    server("--app LONGNAME9 --topic System --execute nack --copies 3");
    ASSERT_TRUE(window("DDE Server LONGNAME9"));
    auto rec = client("-a LONGNAME9 -t - [Do(1)]");
    EXPECT_EQ(iniValue(rec, "Servers"), "3");
    EXPECT_EQ(iniValue(rec, "Server1"), "LONGNAME9|System");
    EXPECT_EQ(iniValue(rec, "Server3"), "LONGNAME9|System");
    EXPECT_EQ(iniValue(rec, "Ack"), "0x0000");
    EXPECT_EQ(iniValue(rec, "BlockBack"), "1");
    EXPECT_EQ(events(), (Events{"initiate LONGNAME9  answered 3", "execute [Do(1)]", "terminate",
                                "terminate", "terminate"}));
    // Other names are not answered.
    EXPECT_EQ(iniValue(client("-a PROGMAN -t -"), "Servers"), "0");
    EXPECT_EQ(iniValue(client("-a LONGNAME9 -t PROGMAN"), "Servers"), "0");
    closeServerAndCheck("DDE Server LONGNAME9");
}

TEST_F(DdeServer, AnExecuteNeverAcknowledgedIsFreedByTheServer) {
    server("--execute never");
    auto rec = client("-q [CreateGroup(X)]");
    EXPECT_EQ(iniValue(rec, "Ack"), "none");
    EXPECT_EQ(iniValue(rec, "Events"), "terminate");
    EXPECT_EQ(events(), (Events{"initiate PROGMAN PROGMAN answered 1", "execute [CreateGroup(X)]",
                                "terminate"}));
    EXPECT_TRUE(snapshot().blocks.empty());  // freed when the conversation ended
    closeServerAndCheck();
}

TEST_F(DdeServer, TerminateAfterInitEndsTheConversationFirst) {
    server("--terminate-after-init");
    auto rec = client("[X]");
    // The client answered the server's terminate; its execute then reached a closing
    // conversation, which keeps and frees the block and answers nothing.
    EXPECT_EQ(iniValue(rec, "Events"), "terminate");
    EXPECT_EQ(iniValue(rec, "Ack"), "none");
    EXPECT_EQ(events(),
              (Events{"initiate PROGMAN PROGMAN answered 1", "execute [X]", "terminate"}));
    closeServerAndCheck();
}

TEST_F(DdeServer, DataAfterAnExecuteThenTerminate) {
    server("--data-after execute --send-data Status,1,a,done,ok --terminate-after-execute");
    auto rec = client("[Go]");
    EXPECT_EQ(iniValue(rec, "Events"), "ack data terminate");
    EXPECT_EQ(iniValue(rec, "Ack"), "0x8000");
    EXPECT_EQ(iniValue(rec, "Data"), "Status|1|1|0|done,ok");
    EXPECT_EQ(events(), (Events{"initiate PROGMAN PROGMAN answered 1", "execute [Go]",
                                "data-ack Status positive", "terminate"}));
    closeServerAndCheck();
}

TEST_F(DdeServer, DataThatMeetsATerminatingClientIsDiscardedWithoutDoubleFrees) {
    // The client posts its execute and terminate together; the data the server sends after the
    // execute reaches a conversation the client is ending: it frees the block and deletes the
    // atom, and the server, finding no acknowledgement, must not free them again.
    server("--data-after execute --send-data Late,1,a,v");
    auto rec = client("-q [Go]");
    EXPECT_EQ(iniValue(rec, "Events"), "ack data-discarded terminate");
    EXPECT_EQ(events(),
              (Events{"initiate PROGMAN PROGMAN answered 1", "execute [Go]", "terminate"}));
    closeServerAndCheck();
}

TEST_F(DdeServer, DataFlagsAndAcknowledgements) {
    struct Case {
        const char *flags, *client, *data, *ack;
    } cases[] = {
        {"a", "", "Item|1|1|0|v", "data-ack Item positive"},
        {"a", "-n ", "Item|1|1|0|v", "data-ack Item negative"},
        {"ar", "-n ", "Item|1|1|1|v", "data-ack Item negative"},
        {"r", "", "Item|1|0|1|v", nullptr},
        {"-", "", "Item|1|0|0|v", nullptr},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.flags);
        writeFile("DDESERVE.INI", "");
        server(std::string("--send-data Item,1,") + c.flags + ",v");
        auto rec = client(c.client);
        EXPECT_EQ(iniValue(rec, "Data"), c.data);
        Events want{"initiate PROGMAN PROGMAN answered 1"};
        if (c.ack) want.push_back(c.ack);
        want.push_back("terminate");
        EXPECT_EQ(events(), want);
        closeServerAndCheck();
    }
}

TEST_F(DdeServer, ABadCommandLineIsRecordedAndEndsIt) {
    struct Case {
        const char *args, *error;
    } cases[] = {
        {"--bogus", "error unknown option '--bogus'"},
        {"--execute maybe", "error --execute 'maybe' is not ack, nack or never"},
        {"--copies 17", "error --copies '17' is not a number from 1 to 16"},
        {"--send-data X,1,a", "error --send-data 'X,1,a' is not ITEM,FORMAT,FLAGS,TEXT"},
        {"--send-data X,1,z,t",
         "error --send-data 'X,1,z,t': flag 'z' is not a (fAckReq), r "
         "(fRelease) or -"},
        {"--app", "error option --app needs a value"},
    };
    for (auto &c : cases) {
        writeFile("DDESERVE.INI", "");
        server(c.args);
        EXPECT_EQ(events(), (Events{c.error})) << c.args;
        EXPECT_TRUE(snapshot().tasks.empty()) << c.args;
    }
}

}  // namespace

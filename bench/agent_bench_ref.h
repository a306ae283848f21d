// The reference side of the agent benchmark: what a user would write by hand
// with Connector/C. The statements the connector needs for one Create and
// for one event (as its SQL log, "SQLDumpFileName", shows them), as prepared
// statements, and no more: the batch's query reads no more than the batch,
// a one-statement write commits on its own, a row is read once and a role's
// site key comes with the role.
#pragma once

#include <mysql.h>

#include <string>
#include <variant>
#include <vector>

#include "agent_bench.h"

using RefArg = std::variant<long long, std::string>;
using RefRows = std::vector<std::vector<std::string>>;

// One prepared statement; its rows come back as texts (NULL as "").
class RefStatement {
 public:
  RefStatement(MYSQL* m, const char* text);
  ~RefStatement();
  RefStatement(const RefStatement&) = delete;
  RefStatement& operator=(const RefStatement&) = delete;

  // Runs it with these parameters; the rows it gives, or the rows it changed
  // in *changed.
  const RefRows& run(const std::vector<RefArg>& args, long long* changed = nullptr);

 private:
  MYSQL_STMT* stmt_;
  unsigned columns_ = 0;
  RefRows rows_;
};

class ReferenceSide {
 public:
  // Logs in as the application user on the server's socket, in the CRM
  // database, with the session settings of the connector's data service.
  ReferenceSide(const std::string& socket, const char* user, const char* password, const char* database);
  ~ReferenceSide();
  ReferenceSide(const ReferenceSide&) = delete;
  ReferenceSide& operator=(const ReferenceSide&) = delete;

  // A Create: the session check, the site's check and both rows inserted,
  // committed; the contact and its role get `id`.
  void create(const BenchContact& c, long id);
  // Polls until no event is ready, in batches of `batch`; each event taken
  // (committed on its own), read, retrieved (contact, roles with their site
  // key, each role's site), then deleted and archived in one transaction.
  // Returns the deliveries.
  std::vector<BenchDelivery> poll_all(long batch);

 private:
  void begin();
  void commit();
  void ping();
  bool deliver(long event, std::vector<BenchDelivery>& out);
  BenchDelivery retrieve(long event, long contact);

  MYSQL* m_;
  struct Statements;
  Statements* s_ = nullptr;
};

// The agent's subscription handler.
#include "agent_subscriber.h"

#include "agent_log.h"
#include "agent_objects.h"
#include "agent_specs.h"
#include "kl_bo.h"

namespace {

// The event a delivered object stands for: its "ObjectEventId" when it has
// one, else its type and verb.
std::string event_of(BusinessObject& bo) {
  void* id = bo.getAttrValue("ObjectEventId");
  if (id && !BusinessObject::isIgnoreValue(id) && !BusinessObject::isBlankValue(id))
    return std::string("event ") + static_cast<const char*>(id);
  return std::string("event of \"") + bo.getName() + "\" " + bo.getVerb();
}

}  // namespace

int AgentSubscriber::deliverEvent(BusinessObject* bo) {
  ++asked_;
  if (!bo) return -1;
  // Nothing may be thrown back into the connector: a delivery that cannot
  // be written is refused and the event waits.
  try {
    return write(*bo);
  } catch (const std::exception& e) {
    agent_log("ERROR", std::string("delivery of \"") + bo->getName() + "\" failed (" + e.what() + "); the event waits");
    return -1;
  }
}

int AgentSubscriber::write(BusinessObject& bo) {
  std::string line = AgentObjects::line(AgentObjects::writeFor(bo, event_of(bo)));
  bool written = std::fwrite(line.data(), 1, line.size(), out_) == line.size();
  written = std::fflush(out_) == 0 && written;
  if (!written) {
    std::clearerr(out_);
    agent_log("ERROR", std::string("delivery of \"") + bo.getName() + "\" could not be written; the event waits");
    return -1;
  }
  ++delivered_;
  agent_log("INFO", std::string("delivered \"") + bo.getName() + "\" " + bo.getVerb());
  return 0;
}

int AgentSubscriber::checkSubscription(const char* bo_name, const char* verb) {
  ++asked_;
  if (bo_name && verb && specs_.subscribed(bo_name, verb)) return 1;
  agent_trace(kSkippedTraceLevel, std::string("no subscription to \"") + (bo_name ? bo_name : "") + "\" " +
                                      (verb ? verb : "") + ": the event is archived \"Skipped\"");
  return 0;
}

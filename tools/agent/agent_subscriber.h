// The broker's subscription side: which objects the agent takes and where
// the delivered ones go (a JSON line each).
#pragma once

#include <cstdio>
#include <string>

#include "kl_veneer.h"

class AgentSpecs;

// What an output stream points at ("/dev/full", "pipe:[123]"), for the log.
std::string agent_output_name(FILE* out);

class AgentSubscriber : public SubscriptionHandlerCPP {
 public:
  static constexpr int kSkippedTraceLevel = 1;

  // out: where delivered objects are written (the agent's standard output).
  AgentSubscriber(const AgentSpecs& specs, FILE* out) : specs_(specs), out_(out) {}

  // 0 when the object's line was written and flushed. A line that cannot
  // be written refuses the delivery and marks the output broken: the event
  // stays in progress, and the poll loop stops the agent.
  int deliverEvent(BusinessObject* bo) override;
  // 1 when the object's definition lists the verb; otherwise 0 and a trace
  // line of level kSkippedTraceLevel names the type and the verb.
  int checkSubscription(const char* bo_name, const char* verb) override;

  // Calls of either operation so far.
  long asked() const { return asked_; }
  long delivered() const { return delivered_; }
  // Why the output could not be written ("" while it could).
  const std::string& broken() const { return broken_; }

 private:
  int write(BusinessObject& bo);

  const AgentSpecs& specs_;
  FILE* out_;
  long asked_ = 0;
  long delivered_ = 0;
  std::string broken_;
};

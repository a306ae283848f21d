// Business objects, their types and containers.
#include "kl_bo.h"

#include <cstring>

#include "kl_globals.h"
#include "kl_veneer.h"

// Setting a value only tells OBJECT from the other codes: simple values are all held as text,
// whatever their code. getAttrType answers -1 for an absent attribute, which is none of these.
const int BOAttrType::OBJECT = 0;
const int BOAttrType::BOOLEAN = 1;
const int BOAttrType::INTEGER = 2;
const int BOAttrType::FLOAT = 3;
const int BOAttrType::DOUBLE = 4;
const int BOAttrType::STRING = 5;
const int BOAttrType::DATE = 6;
const int BOAttrType::LONGTEXT = 7;

namespace {

// These arrays serve as identities: a value counts as ignore or blank by its address, not by its
// characters.
const char kl_ignore_value[] = "KlIgnore";
const char kl_blank_value[] = "";

std::map<std::string, std::unique_ptr<BusObjSpec>>& kl_specs() {
  // Built on first use, so types can be defined even from static initialisers of other files. The
  // map's key order is what gives all() its name order.
  static std::map<std::string, std::unique_ptr<BusObjSpec>> specs;
  return specs;
}

}  // namespace

const char* const BusinessObject::IGNORE_TEXT = kl_ignore_value;
const char* const BusinessObject::BLANK_TEXT = kl_blank_value;
// Separate pointers from the values above: setAttrValue accepts them as input, while getAttrValue
// hands out IGNORE_TEXT and BLANK_TEXT.
const char* const BusinessObject::IGNORE_MARK = "KlIgnore";
const char* const BusinessObject::BLANK_MARK = "KlBlank";

BOAttrType::BOAttrType(const char* name, int type, const char* app_text, unsigned flags,
                       const char* type_name)
    : name_(name ? name : ""),
      type_(type),
      app_text_(app_text ? app_text : ""),
      flags_(flags),
      type_name_(type_name ? type_name : "") {}

BusObjSpec* BusObjSpec::define(const char* name, const char* app_text) {
  std::string key = name ? name : "";
  auto& slot = kl_specs()[key];
  // An existing type is emptied in place and keeps its address, so objects that point at it stay
  // attached. Their slot count stays that of their construction, however many attributes are added
  // afterwards.
  if (!slot) slot.reset(new BusObjSpec(key.c_str()));
  slot->app_text_ = app_text ? app_text : "";
  slot->source_.clear();
  slot->verb_texts_.clear();
  slot->attrs_.clear();
  return slot.get();
}

BusObjSpec* BusObjSpec::find(const char* name) {
  if (!name) return nullptr;
  auto it = kl_specs().find(name);
  return it == kl_specs().end() ? nullptr : it->second.get();
}

std::vector<BusObjSpec*> BusObjSpec::all() {
  std::vector<BusObjSpec*> specs;
  for (auto& entry : kl_specs()) specs.push_back(entry.second.get());
  return specs;
}

void BusObjSpec::clear() {
  // Takes over ownership before the map is cleared, so old spec pointers remain valid. Defining
  // the name again then makes a different spec, and setValues refuses to copy between objects of
  // the two.
  static std::vector<std::unique_ptr<BusObjSpec>> forgotten;
  for (auto& entry : kl_specs()) forgotten.push_back(std::move(entry.second));
  kl_specs().clear();
}

void BusObjSpec::setVerbAppText(const char* verb, const char* text) {
  // A null text is stored as an empty one, so getVerbAppText returns null only for a null verb or
  // one that was never set.
  if (verb) verb_texts_[verb] = text ? text : "";
}

int BusObjSpec::addAttribute(const BOAttrType& attr) {
  // The vector may move its elements here, so a BOAttrType pointer obtained earlier must not be
  // used after an attribute is added.
  attrs_.push_back(attr);
  return static_cast<int>(attrs_.size()) - 1;
}

const char* BusObjSpec::getVerbAppText(const char* verb) const {
  if (!verb) return nullptr;
  auto it = verb_texts_.find(verb);
  return it == verb_texts_.end() ? nullptr : it->second.c_str();
}

BOAttrType* BusObjSpec::getAttribute(int index) {
  if (index < 0 || index >= getAttributeCount()) return nullptr;
  return &attrs_[static_cast<size_t>(index)];
}

BOAttrType* BusObjSpec::getAttribute(const char* name) {
  // An unknown name becomes index -1, which the range check of the other overload turns into null.
  return getAttribute(getAttributeIndex(name));
}

int BusObjSpec::getAttributeIndex(const char* name) const {
  if (!name) return -1;
  for (size_t i = 0; i < attrs_.size(); ++i)
    if (strcmp(attrs_[i].getName(), name) == 0) return static_cast<int>(i);
  return -1;
}

BusObjContainer::~BusObjContainer() {
  // Deletes each entry, so a child returned by getObject must not be deleted by the caller or used
  // after the container is gone.
  for (BusinessObject* bo : objects_) delete bo;
}

BusinessObject* BusObjContainer::getObject(int index) {
  if (index < 0 || index >= getObjectCount()) return nullptr;
  return objects_[static_cast<size_t>(index)];
}

void BusObjContainer::insertObject(BusinessObject* bo) {
  // Duplicates are not looked for: the same object must not be inserted twice, as the destructor
  // would delete it twice.
  if (bo) objects_.push_back(bo);
}

BusinessObject::BusinessObject(const char* type_name)
    : spec_(BusObjSpec::find(type_name)), name_(type_name ? type_name : "") {
  // One slot per attribute the type has at this moment. With an unknown type the name is still
  // kept, and doVerbFor can use it to find a handler.
  if (spec_) slots_.resize(static_cast<size_t>(spec_->getAttributeCount()));
}

BusinessObject::~BusinessObject() {
  for (Slot& s : slots_) clearSlot(s);
}

void BusinessObject::clearSlot(Slot& s) {
  // Deletes the whole subtree below the slot, then resets it to IGNORE. Pointers got from
  // getAttrValue for this slot are dead afterwards.
  delete s.child;
  delete s.container;
  s = Slot{};
}

void BusinessObject::setAppVerb(const char* verb) {
  // The flag keeps an empty app verb apart from none at all, which getAppVerb reports as null.
  has_app_verb_ = verb != nullptr;
  app_verb_ = verb ? verb : "";
}

int BusinessObject::getAttrCount() const { return static_cast<int>(slots_.size()); }

const char* BusinessObject::getAttrName(int index) {
  BOAttrType* a = getAttrDesc(index);
  return a ? a->getName() : nullptr;
}

int BusinessObject::getAttrType(int index) {
  BOAttrType* a = getAttrDesc(index);
  return a ? a->getType() : -1;
}

int BusinessObject::getAttrType(const char* name) {
  BOAttrType* a = getAttrDesc(name);
  return a ? a->getType() : -1;
}

BOAttrType* BusinessObject::getAttrDesc(int index) {
  // Bounded by the object's slots rather than the type's attributes, so an attribute added to the
  // type after this object was made counts as absent here.
  if (!spec_ || index < 0 || index >= getAttrCount()) return nullptr;
  return spec_->getAttribute(index);
}

BOAttrType* BusinessObject::getAttrDesc(const char* name) {
  return spec_ ? getAttrDesc(spec_->getAttributeIndex(name)) : nullptr;
}

void* BusinessObject::getAttrValue(int index) {
  if (index < 0 || index >= getAttrCount()) return nullptr;
  Slot& s = slots_[static_cast<size_t>(index)];
  // What the pointer refers to depends on the slot: characters, a BusinessObject or a
  // BusObjContainer. Callers should test isIgnoreValue before casting an object attribute's value,
  // because an unset one gives characters.
  switch (s.kind) {
    case Slot::IGNORE: return const_cast<char*>(IGNORE_TEXT);
    case Slot::BLANK: return const_cast<char*>(BLANK_TEXT);
    // Points into the slot's own string, so it holds only until the attribute is set again or the
    // object is destroyed.
    case Slot::TEXT: return s.text.data();
    case Slot::CHILD: return s.child;
    case Slot::CONTAINER: return s.container;
  }
  return nullptr;
}

void* BusinessObject::getAttrValue(const char* name) {
  return spec_ ? getAttrValue(spec_->getAttributeIndex(name)) : nullptr;
}

bool BusinessObject::setAttrValue(int index, void* value, int type) {
  BOAttrType* a = getAttrDesc(index);
  if (!a) return false;
  Slot& s = slots_[static_cast<size_t>(index)];
  // Comes before the type check, so null or IGNORE_TEXT empties an object attribute too, deleting
  // its child or container, whatever type is passed.
  if (!value || isIgnoreValue(value)) {
    clearSlot(s);
    return true;
  }
  // Both sides must agree on being an object: a STRING for an object attribute is refused, while
  // an INTEGER for a DATE attribute passes.
  if (a->isObjectType() != (type == BOAttrType::OBJECT)) return false;
  if (a->isObjectType()) {
    auto* child = static_cast<BusinessObject*>(value);
    if (child == this) return false;
    // From here on the call succeeds and this object owns the child. On a false return the caller
    // still owns it.
    child->parent_ = this;
    if (a->isMultipleCard()) {
      // The container is made with the first child, so a multiple attribute without children holds
      // the ignore value, not an empty container. Later children are appended.
      if (s.kind != Slot::CONTAINER) {
        clearSlot(s);
        s.kind = Slot::CONTAINER;
        s.container = new BusObjContainer(child->spec_);
      }
      s.container->insertObject(child);
    } else {
      // Setting the child already held must not clear the slot, which would delete the very object
      // being stored.
      if (s.child != child) clearSlot(s);
      s.kind = Slot::CHILD;
      s.child = child;
    }
    return true;
  }
  const char* text = static_cast<const char*>(value);
  // The marks are known by address: a text that only reads like one is a
  // value like any other.
  if (isBlankValue(value) || text == BLANK_MARK) {
    clearSlot(s);
    s.kind = Slot::BLANK;
  } else if (text == IGNORE_MARK) {
    clearSlot(s);
  } else {
    std::string copy = text;  // the value may be this slot's own text
    clearSlot(s);
    s.kind = Slot::TEXT;
    s.text = std::move(copy);
  }
  return true;
}

bool BusinessObject::setAttrValue(const char* name, void* value, int type) {
  return spec_ ? setAttrValue(spec_->getAttributeIndex(name), value, type) : false;
}

BusinessObject* BusinessObject::makeNewAttrObject(int index) {
  BOAttrType* a = getAttrDesc(index);
  if (!a || !a->isObjectType()) return nullptr;
  // Unattached until it is passed to setAttrValue, so until then the caller has to delete it.
  return new BusinessObject(a->getTypeName());
}

BusinessObject* BusinessObject::makeNewAttrObject(const char* name) {
  return spec_ ? makeNewAttrObject(spec_->getAttributeIndex(name)) : nullptr;
}

BusinessObject* BusinessObject::getValues() {
  auto* copy = new BusinessObject(name_.c_str());
  copy->setValues(*this);
  return copy;
}

bool BusinessObject::setValues(BusinessObject& from) {
  // Types are compared by address, not by name. Copying from itself is refused because clearing a
  // target slot would wipe the source.
  if (from.spec_ != spec_ || &from == this) return false;
  verb_ = from.verb_;
  app_verb_ = from.app_verb_;
  has_app_verb_ = from.has_app_verb_;
  for (int i = 0; i < getAttrCount(); ++i) {
    Slot& src = from.slots_[static_cast<size_t>(i)];
    Slot& dst = slots_[static_cast<size_t>(i)];
    clearSlot(dst);
    dst.kind = src.kind;
    dst.text = src.text;
    if (src.child) {
      // Children are copied recursively through getValues, so the two trees share no objects. The
      // copy starts without a parent and gets this object as its own.
      dst.child = src.child->getValues();
      dst.child->parent_ = this;
    }
    if (src.container) {
      dst.container = new BusObjContainer(src.container->getTheSpec());
      for (int k = 0; k < src.container->getObjectCount(); ++k) {
        BusinessObject* c = src.container->getObject(k)->getValues();
        c->parent_ = this;
        dst.container->insertObject(c);
      }
    }
  }
  return true;
}

bool BusinessObject::isIgnoreValue(const void* value) { return value == IGNORE_TEXT; }

bool BusinessObject::isBlankValue(const void* value) { return value == BLANK_TEXT; }

bool BusinessObject::initAndValidateAttributes() { return missingRequired().empty(); }

std::vector<std::string> BusinessObject::missingRequired() {
  std::vector<std::string> names;
  for (int i = 0; i < getAttrCount(); ++i) {
    BOAttrType* a = getAttrDesc(i);
    // Only IGNORE counts as missing: a required attribute set to blank passes. Children are not
    // descended into, so their own required attributes need a call on each child.
    if (a && a->isRequired() && slots_[static_cast<size_t>(i)].kind == Slot::IGNORE) names.push_back(a->getName());
  }
  return names;
}

int BusinessObject::doVerbFor() {
  GenGlobals* globals = JToCPPVeneer::theAppGlobPtr;
  if (!globals) return -1;
  // The handler is looked up by the object's name, which setName can change, and not by its type.
  BOHandlerCPP* handler = globals->getBOHandlerforBO(name_.data());
  if (!handler) return -1;
  ReturnStatusDescriptor status;
  // The status descriptor is local: the caller gets the handler's return code, but nothing that
  // was put into the descriptor.
  return handler->doVerbFor(*this, &status);
}

void BusinessObject::dumpInto(std::string& out, int depth) {
  std::string pad(static_cast<size_t>(depth) * 2, ' ');
  out += pad + name_ + " (verb " + verb_ + ")\n";
  for (int i = 0; i < getAttrCount(); ++i) {
    Slot& s = slots_[static_cast<size_t>(i)];
    const char* name = getAttrName(i);
    out += pad + "  " + (name ? name : "?") + " = ";
    switch (s.kind) {
      case Slot::IGNORE: out += "KlIgnore\n"; break;
      case Slot::BLANK: out += "KlBlank\n"; break;
      case Slot::TEXT: out += s.text + "\n"; break;
      case Slot::CHILD:
        out += "\n";
        // Attribute lines sit one step inside their object, so a child goes two steps deeper: at
        // depth 0 the attributes start at column 2 and a child's heading at column 4.
        s.child->dumpInto(out, depth + 2);
        break;
      case Slot::CONTAINER:
        out += "[" + std::to_string(s.container->getObjectCount()) + "]\n";
        for (int k = 0; k < s.container->getObjectCount(); ++k)
          s.container->getObject(k)->dumpInto(out, depth + 2);
        break;
    }
  }
}

int BusinessObject::dump(char* buffer, int size) {
  if (!buffer || size <= 0) return 0;
  std::string out;
  dumpInto(out, 0);
  // Keeps one byte for the terminator: with size 10 and 25 characters of text, 9 are copied and
  // the end goes to buffer[9]. A result of size - 1 may therefore mean the dump was cut.
  size_t n = out.size() < static_cast<size_t>(size) - 1 ? out.size() : static_cast<size_t>(size) - 1;
  memcpy(buffer, out.data(), n);
  buffer[n] = '\0';
  return static_cast<int>(n);
}

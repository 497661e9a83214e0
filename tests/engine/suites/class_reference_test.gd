extends EngineTest
## The class reference the editor's help shows (doc_classes/, copied into
## res://doc_classes/ by tests/engine/run): every link in it leads somewhere.
## A [method] names a method of the class, a [param] a parameter of the method
## it describes, a [Type] a class or value type the engine knows, and every
## other tag is one the help draws.

const REFERENCE := "res://doc_classes/TessmarkWorld.xml"
## Formatting tags of the help's markup; [code] and [codeblock] hold text taken
## as it is.
const FORMATTING: PackedStringArray = ["b", "/b", "i", "/i", "u", "/u", "s", "/s", "kbd", "/kbd",
		"br", "lb", "rb", "center", "/center"]
const VERBATIM := {"code": "[/code]", "codeblock": "[/codeblock]"}


func test_every_link_leads_somewhere() -> void:
	var parser := XMLParser.new()
	if not check_eq(parser.open(REFERENCE), OK, "%s opens" % REFERENCE):
		return
	var class_name_in_reference := ""
	var method := ""
	var params := PackedStringArray()
	var broken := PackedStringArray()
	var texts := 0
	while parser.read() == OK:
		match parser.get_node_type():
			XMLParser.NODE_ELEMENT:
				match parser.get_node_name():
					"class":
						class_name_in_reference = parser.get_named_attribute_value_safe("name")
					"method":
						method = parser.get_named_attribute_value_safe("name")
						params = PackedStringArray()
					"param":
						params.append(parser.get_named_attribute_value_safe("name"))
			XMLParser.NODE_ELEMENT_END:
				if parser.get_node_name() == "method":
					method = ""
			XMLParser.NODE_TEXT:
				var text := parser.get_node_data()
				if not text.strip_edges().is_empty():
					texts += 1
					for problem in _broken_links(text, class_name_in_reference, method, params):
						broken.append("%s: %s" % [method if not method.is_empty() else "class", problem])
	check_eq(class_name_in_reference, "TessmarkWorld", "the reference describes TessmarkWorld")
	check(texts > ClassDB.class_get_method_list(&"TessmarkWorld", true).size(),
			"the class and each method have a description (%d texts)" % texts)
	check_eq(broken, PackedStringArray(), "links that lead nowhere")


# What is wrong with the tags of one description text.
static func _broken_links(text: String, owner: String, method: String,
		params: PackedStringArray) -> PackedStringArray:
	var problems := PackedStringArray()
	var at := text.find("[")
	while at >= 0:
		var end := text.find("]", at)
		if end < 0:
			problems.append("an unclosed tag")
			break
		var tag := text.substr(at + 1, end - at - 1)
		var next := end + 1
		var kind := tag.get_slice(" ", 0)
		var target := tag.get_slice(" ", 1) if " " in tag else ""
		if VERBATIM.has(tag):
			var closing: String = VERBATIM[tag]
			next = text.find(closing, end)
			if next < 0:
				problems.append("[%s] without its end" % tag)
				break
			next += closing.length()
		elif kind == "method":
			var parts := target.split(".")
			if not _has_method(owner if parts.size() == 1 else parts[0], parts[-1]):
				problems.append("[method %s] names no method" % target)
		elif kind == "param":
			if target not in params:
				problems.append("[param %s] names no parameter of %s" % [target, method])
		elif target.is_empty() and not (tag in FORMATTING or _is_type(tag)):
			problems.append("[%s] is no type and no tag" % tag)
		elif not target.is_empty() and kind not in ["member", "signal", "constant", "enum"]:
			problems.append("[%s] is no tag" % tag)
		at = text.find("[", next)
	return problems


# Whether the class or value type [param type] has the method [param method].
# (For a value type the engine prints an error when it has not: the link is
# broken either way.)
static func _has_method(type: String, method: String) -> bool:
	if ClassDB.class_exists(type):
		return ClassDB.class_has_method(type, method)
	var variant_type := _variant_type(type)
	return variant_type != TYPE_NIL and Callable.create(type_convert(null, variant_type), method).is_valid()


static func _variant_type(name: String) -> int:
	for type in TYPE_MAX:
		if type_string(type) == name:
			return type
	return TYPE_NIL


static func _is_type(name: String) -> bool:
	return ClassDB.class_exists(name) or _variant_type(name) != TYPE_NIL

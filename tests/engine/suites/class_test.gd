extends EngineTest
## TessmarkWorld as the engine's class database sees it.


func test_registered_as_a_ref_counted_class() -> void:
	check(ClassDB.class_exists(&"TessmarkWorld"), "the class is registered")
	check_eq(ClassDB.get_parent_class(&"TessmarkWorld"), &"RefCounted", "parent class")
	check(ClassDB.can_instantiate(&"TessmarkWorld"), "scripts can create it")

# The libraries of src/ that the tests use: the effects live in src/render/.
set(test_libraries kvn_control kvn_render)

# The grammar and the pack reader read what effect authors write: the
# sanitized job runs their tests.
set(outside_input_tests "*EffectGrammar*:*EffectStageText*:*EffectPack*")
